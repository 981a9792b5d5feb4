import QtQuick
import Tindral.Shell
import Tindral.Platform
import Tindral.Tasks

// Stand-in for the focus countdown until the tasks tool draws it: the focused task on the
// left wing and the time left on the right wing, beside the `duvivWidth` black block.
Item {
    id: focusActivity

    // The closed notch's sizes (ClosedNotchModel), handed in by the notch.
    property QtObject notch: null
    readonly property real duvivWidth: notch ? notch.activityBlockWidth : 0
    readonly property real sideWidth: notch ? notch.taskFocusSideWidth : 140
    readonly property real activityHeight: notch ? notch.activityHeight : 0
    readonly property string title: live.title
    readonly property string remaining: live.remaining
    readonly property bool running: live.running

    TaskFocusLiveActivityState {
        id: live
        active: focusActivity.visible
    }

    implicitWidth: duvivWidth + 2 * sideWidth
    implicitHeight: activityHeight

    Row {
        x: 12
        width: focusActivity.sideWidth - 16
        height: focusActivity.activityHeight
        spacing: 6
        Symbol {
            id: scope
            anchors.verticalCenter: parent.verticalCenter
            name: "scope"
            color: "#ff9f0a"
            size: 14
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - scope.width - parent.spacing
            text: focusActivity.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 12
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    Rectangle {
        x: focusActivity.sideWidth
        width: focusActivity.duvivWidth
        height: focusActivity.activityHeight
        color: "black"
    }
    Text {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: focusActivity.remaining
        textFormat: Text.PlainText
        color: focusActivity.running ? "#ff9f0a" : "gray"
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
}
