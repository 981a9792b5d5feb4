import QtQuick
import QtQuick.Shapes
import Tindral.Tasks

// A focus session's progress ring: a faint full track and an arc from the top, clockwise,
// over `progress` (closed when the session is over).
Item {
    id: ring

    property real progress: 0
    property bool expired: false
    property bool paused: false
    property bool urgent: false
    property real lineWidth: 3
    property color primary: "white"

    // The arc steps once a second with its owner's redraw: a sliding arc would redraw the
    // notch sixty times a second for a move of a fraction of a degree.
    readonly property real animatedProgress: expired ? 1 : Math.max(0, Math.min(1, progress))

    readonly property real radius: Math.max(0, Math.min(width, height) / 2 - lineWidth / 2)

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Qt.rgba(ring.primary.r, ring.primary.g, ring.primary.b, 0.18)
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            miterLimit: 10
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: TaskFocusStyle.ringColor(ring.expired, ring.paused, ring.urgent)
            strokeWidth: ring.animatedProgress > 0 ? ring.lineWidth : 0
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: -90
                sweepAngle: 360 * ring.animatedProgress
            }
        }
    }
}
