import QtQuick
import Tindral.Shell
import Tindral.Ui

// One tool of the strip: its icon at 26 (1.12 under the pointer) in a 28 square, and a
// 3-point dot 5 points under the bottom edge when it is the current page. The strip tells
// it when the pointer is over it.
Item {
    id: icon

    property string view
    property bool selected: false
    property color dotColor: "white"
    property bool hovering: false

    signal clicked()

    width: 28
    height: 28

    ProtoFeatureIcon {
        anchors.centerIn: parent
        view: icon.view
        size: 26
        scale: icon.hovering ? 1.12 : 1
        Behavior on scale {
            SpringAnimation { spring: 6; damping: 0.6; epsilon: 0.005 }
        }
    }
    Rectangle {
        objectName: "currentDot"
        width: 3
        height: 3
        radius: 1.5
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - height + 5
        color: icon.dotColor
        opacity: icon.selected ? 0.8 : 0
        visible: icon.selected
    }
    TapHandler { onTapped: icon.clicked() }
}
