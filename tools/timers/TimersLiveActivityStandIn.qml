import QtQuick
import Tindral.Shell
import Tindral.Platform
import Tindral.Timers

// Stand-in for the timers activity until the timers tool draws it: the first live timer's
// title on the left wing (with the number of live timers when there are more) and its time
// on the right wing, beside the `duvivWidth` black block.
Item {
    id: timersActivity

    // The closed notch's sizes (ClosedNotchModel), handed in by the notch.
    property QtObject notch: null
    readonly property real duvivWidth: notch ? notch.activityBlockWidth : 0
    readonly property real sideWidth: notch ? notch.timersSideWidth : 140
    readonly property real activityHeight: notch ? notch.activityHeight : 0
    readonly property real turn: notch ? notch.timersTurn : 4.0
    readonly property string title: live.title
    readonly property string time: live.time
    readonly property bool finished: live.finished
    readonly property int count: live.count

    TimersLiveActivityState {
        id: live
        active: timersActivity.visible
    }

    implicitWidth: duvivWidth + 2 * sideWidth
    implicitHeight: activityHeight

    Row {
        x: 12
        width: timersActivity.sideWidth - 16
        height: timersActivity.activityHeight
        spacing: 6
        Symbol {
            id: glyph
            anchors.verticalCenter: parent.verticalCenter
            name: "timer"
            color: timersActivity.finished ? "#ff453a" : "#ffd60a"
            size: 14
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - glyph.width - parent.spacing
            text: timersActivity.count > 1 ? timersActivity.title + "  +" + (timersActivity.count - 1)
                                           : timersActivity.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 12
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    Rectangle {
        x: timersActivity.sideWidth
        width: timersActivity.duvivWidth
        height: timersActivity.activityHeight
        color: "black"
    }
    Text {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: timersActivity.time
        textFormat: Text.PlainText
        color: timersActivity.finished ? "#ff453a" : "#ffd60a"
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
}
