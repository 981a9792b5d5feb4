import QtQuick
import QtQuick.Shapes
import Tindral.Platform

// A ring of 26 points: a track and an arc from the top, clockwise, of `fraction` (at least
// a dot).
Item {
    id: ring

    property real fraction: 0
    property color color: "#0a84ff"
    property color track: Qt.rgba(color.r, color.g, color.b, 0.25)
    property real shown: Math.max(0.02, Math.min(1, fraction))

    implicitWidth: 26
    implicitHeight: 26
    Behavior on shown { NumberAnimation { duration: Spring.durationMs(0.6, 0.85); easing: Spring.easing(0.6, 0.85) } }

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: ring.track
            strokeWidth: 3
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc { centerX: 13; centerY: 13; radiusX: 11.5; radiusY: 11.5; startAngle: 0; sweepAngle: 360 }
        }
        ShapePath {
            strokeColor: ring.color
            strokeWidth: 3
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc { centerX: 13; centerY: 13; radiusX: 11.5; radiusY: 11.5; startAngle: -90; sweepAngle: 360 * ring.shown }
        }
    }
}
