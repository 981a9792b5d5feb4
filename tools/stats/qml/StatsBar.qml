import QtQuick
import Tindral.Platform

// A thin capsule bar: a faint track and a fill of `fraction`, never thinner than 4 points.
Item {
    id: bar

    property real fraction: 0
    property color tint: "#5e5ce6"

    implicitHeight: 4
    height: 4

    Rectangle {
        anchors.fill: parent
        radius: 2
        color: Qt.rgba(bar.tint.r, bar.tint.g, bar.tint.b, 0.15)
    }
    Rectangle {
        height: parent.height
        radius: 2
        width: Math.max(bar.width * Math.max(0, Math.min(1, isFinite(bar.fraction) ? bar.fraction : 0)), 4)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.lighter(bar.tint, 1.15) }
            GradientStop { position: 1; color: bar.tint }
        }
        Behavior on width { NumberAnimation { duration: Spring.durationMs(0.7, 0.85); easing: Spring.easing(0.7, 0.85) } }
    }
}
