import QtQuick
import QtQuick.Shapes

// The ring counter of the draft's characters: a faint track and an arc from the top,
// clockwise, blue, orange with the number left once 10 or fewer remain.
Item {
    id: counter

    property int count: 0
    property int limit: 60
    property bool darkMode: true
    readonly property int remaining: limit - count
    readonly property bool near: remaining < 11
    readonly property real progress: Math.min(1, limit > 0 ? count / limit : 0)
    readonly property color primary: darkMode ? "white" : "black"

    implicitWidth: 15
    implicitHeight: 15
    scale: near ? 1.1 : 1
    Behavior on scale { NumberAnimation { duration: 300; easing.type: Easing.OutBack } }

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Qt.rgba(counter.primary.r, counter.primary.g, counter.primary.b, 0.1)
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            PathAngleArc { centerX: 7.5; centerY: 7.5; radiusX: 6.5; radiusY: 6.5; startAngle: 0; sweepAngle: 360 }
        }
        ShapePath {
            strokeColor: counter.near ? "#ff9f0a" : "#0a84ff"
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: 7.5; centerY: 7.5; radiusX: 6.5; radiusY: 6.5
                startAngle: -90
                sweepAngle: 360 * counter.progress
            }
        }
    }
    Text {
        anchors.centerIn: parent
        visible: counter.near
        text: counter.remaining
        textFormat: Text.PlainText
        color: "#ff9f0a"
        font.pixelSize: 7
        font.bold: true
    }
}
