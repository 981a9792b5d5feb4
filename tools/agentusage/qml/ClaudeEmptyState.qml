import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// The agent's tile with a badge, a title, a message and one action.
Item {
    id: empty
    property string icon
    property string title
    property string message
    property string action
    property color accent
    property color primary: "white"
    property bool appeared: false
    signal triggered()

    opacity: appeared ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.5, 0.7); easing: Spring.easing(0.5, 0.7) } }
    Component.onCompleted: appeared = true

    Column {
        anchors.centerIn: parent
        spacing: 10
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 50; height: 50
            scale: empty.appeared ? 1 : 0.8
            rotation: empty.appeared ? 0 : -8
            Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.5, 0.7); easing: Spring.easing(0.5, 0.7) } }
            Behavior on rotation { NumberAnimation { duration: Spring.durationMs(0.5, 0.7); easing: Spring.easing(0.5, 0.7) } }
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: Qt.rgba(empty.accent.r, empty.accent.g, empty.accent.b, 0.12)
                Symbol { anchors.centerIn: parent; name: "sparkle"; size: 28; color: empty.accent }
            }
            Rectangle {
                x: parent.width - 12; y: parent.height - 12
                width: 16; height: 16; radius: 8
                color: empty.primary
                Symbol { anchors.centerIn: parent; name: empty.icon; size: 9; color: PanelPalette.windowBackground }
            }
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: empty.title
                textFormat: Text.PlainText
                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 13
                color: empty.primary
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, 300)
                text: empty.message
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.family: "Geist"; font.pixelSize: 10
                color: "gray"
            }
        }
        HomeTileButtonStyle {
            objectName: "emptyAction"
            anchors.horizontalCenter: parent.horizontalCenter
            onClicked: empty.triggered()
            contentItem: Rectangle {
                implicitWidth: label.implicitWidth + 24
                implicitHeight: 24
                radius: 12
                color: empty.primary
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: empty.action
                    textFormat: Text.PlainText
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 10
                    color: PanelPalette.windowBackground
                }
            }
        }
    }
}
