import QtQuick
import Tindral.Platform
import Tindral.Ui

// A thin bar that grows in to its share once shown, `delay` seconds after appearing.
Item {
    id: bar
    property real fraction: 0
    property color color: "gray"
    property real delay: 0
    property bool shown: false
    implicitHeight: 3

    readonly property real clamped: !(fraction > 0) ? 0 : Math.min(fraction, 1)

    Rectangle {
        anchors.fill: parent
        radius: 1.5
        color: PanelPalette.faded(PanelPalette.primary, 0.08)
    }
    Rectangle {
        height: 3
        radius: 1.5
        color: bar.color
        width: Math.max(3, bar.shown ? bar.width * bar.clamped : 0)
        Behavior on width { NumberAnimation { duration: Spring.durationMs(0.6, 0.82); easing: Spring.easing(0.6, 0.82) } }
    }
    Timer {
        interval: Math.max(1, bar.delay * 1000)
        running: true
        onTriggered: bar.shown = true
    }
}
