import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Hud

// The battery popover's content: "Battery Status" with the level, the status lines, and
// the button to the desktop's power settings (hidden where the desktop has none). The
// lines come from VessaBatteryViewModel.
Column {
    id: menu

    property string levelText: ""
    property var lines: []
    property bool hasSettingsLink: false
    signal openSettings()

    spacing: 16

    Item {
        width: menu.width
        height: title.implicitHeight
        Text {
            id: title
            text: "Battery Status"
            color: "white"
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            anchors.right: parent.right
            text: menu.levelText
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }

    Column {
        spacing: 8
        topPadding: 8
        bottomPadding: 8
        Repeater {
            model: menu.lines
            Row {
                spacing: 8
                Symbol {
                    visible: modelData.symbol.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    name: modelData.symbol
                    color: "white"
                    size: 14
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.text
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 13
                }
            }
        }
    }

    Rectangle {
        visible: menu.hasSettingsLink
        width: menu.width
        height: 1
        color: Qt.rgba(1, 1, 1, 0.15)
    }

    Item {
        visible: menu.hasSettingsLink
        width: menu.width
        height: settingsRow.implicitHeight + 16
        Row {
            id: settingsRow
            anchors.centerIn: parent
            spacing: 6
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "gearshape"
                color: "white"
                size: 14
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Battery Settings"
                color: "white"
                font.pixelSize: 13
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: menu.openSettings()
        }
    }
}
