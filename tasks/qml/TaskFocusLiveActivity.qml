import QtQuick
import QtQuick.Controls
import Tindral.Shell
import Tindral.Tasks

// The focus countdown beside the closed notch: the ring and the task's title on the left
// wing, the black block over the notch, the time left on the right wing.
Item {
    id: activity

    // The closed notch's sizes (ClosedNotchModel), handed in by the notch.
    property QtObject notch: null
    readonly property real duvivWidth: notch ? notch.activityBlockWidth : 0
    readonly property real sideWidth: notch ? notch.taskFocusSideWidth : 140
    readonly property real activityHeight: notch ? notch.activityHeight : 32

    readonly property color primary: model.darkScheme ? "white" : "black"

    TaskFocusActivityModel {
        id: model
        active: activity.visible
    }

    implicitWidth: duvivWidth + 2 * sideWidth
    implicitHeight: activityHeight
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && model.helpText.length > 0
    ToolTip.text: model.helpText
    Accessible.role: Accessible.StaticText
    Accessible.name: model.accessibleName

    Row {
        x: 12
        width: activity.sideWidth - 12
        height: activity.activityHeight
        spacing: 8
        TaskFocusRing {
            id: ring
            anchors.verticalCenter: parent.verticalCenter
            width: model.ringSide(activity.activityHeight)
            height: width
            progress: model.progress
            expired: model.expired
            paused: model.paused
            urgent: model.urgent
            lineWidth: 3
            primary: activity.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, parent.width - ring.width - parent.spacing)
            text: model.title
            textFormat: Text.PlainText
            color: activity.primary
            font.pixelSize: 12
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    Rectangle {
        x: activity.sideWidth
        width: activity.duvivWidth
        height: activity.activityHeight
        color: "black"
    }
    Item {
        x: activity.sideWidth + activity.duvivWidth
        width: activity.sideWidth - 14
        height: activity.activityHeight
        Symbol {
            visible: model.expired
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "checkmark.circle.fill"
            color: activity.primary
            size: 16
        }
        MonospacedDigits {
            visible: !model.expired
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: model.timerText
            color: TaskFocusStyle.countdownColor(model.paused, model.urgent, activity.primary)
            pixelSize: 15
            weight: Font.DemiBold
        }
    }
}
