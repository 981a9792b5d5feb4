import QtQuick
import Tindral.Tasks
import Tindral.Duviv

// The closed notch's task peek row, loaded by address as ClosedGreetingRow is.
Item {
    property ClosedNotchModel notch: null

    implicitHeight: task.implicitHeight + 10
    TaskSneakPeek {
        id: task
        width: parent.width
        icon: notch.sneakIcon
    }
}
