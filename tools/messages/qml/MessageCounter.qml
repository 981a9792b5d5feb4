import QtQuick
import Tindral.Messages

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

    MessageCounterRing {
        anchors.fill: parent
        progress: counter.progress
        color: counter.near ? "#ff9f0a" : "#0a84ff"
        trackColor: Qt.rgba(counter.primary.r, counter.primary.g, counter.primary.b, 0.1)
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
