import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Media

// Where music plays: one card per source; the choice is stored by the footer button.
Rectangle {
    id: root
    property MediaSourcePicker picker
    readonly property color brandBlue: "#3b82f6"
    color: "#1e1f24"
    implicitWidth: 520
    implicitHeight: column.implicitHeight + 40

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        width: parent.width - 48
        spacing: 8

        Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: "music.note"; color: root.brandBlue; size: 34 }
        Text {
            width: parent.width; horizontalAlignment: Text.AlignHCenter
            text: root.picker ? root.picker.title : ""; textFormat: Text.PlainText
            color: "white"; font.pixelSize: 22; font.bold: true
        }
        Text {
            width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WordWrap
            text: root.picker ? root.picker.subtitle : ""; textFormat: Text.PlainText
            color: "#a0a3ab"; font.pixelSize: 13
        }
        Item { width: 1; height: 14 }

        Repeater {
            model: root.picker ? root.picker.cards : []
            delegate: Rectangle {
                objectName: "card-" + modelData.raw
                width: column.width
                height: row.implicitHeight + 20
                radius: 12
                color: modelData.selected ? Qt.rgba(0.23, 0.51, 0.96, 0.12) : Qt.rgba(1, 1, 1, 0.04)
                border.width: modelData.selected ? 1.5 : 1
                border.color: modelData.selected ? root.brandBlue : Qt.rgba(1, 1, 1, 0.08)
                Row {
                    id: row
                    x: 12; y: 10
                    spacing: 12
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: modelData.selected ? "checkmark.circle.fill" : "circle"
                        color: modelData.selected ? root.brandBlue : Qt.rgba(1, 1, 1, 0.35)
                        size: 20
                    }
                    Column {
                        spacing: 2
                        Row {
                            spacing: 6
                            Text { text: modelData.title; textFormat: Text.PlainText; color: "white"; font.pixelSize: 14; font.bold: true }
                            Rectangle {
                                visible: modelData.badge !== ""
                                radius: 6; height: badgeText.implicitHeight + 4; width: badgeText.implicitWidth + 10
                                color: Qt.rgba(0.23, 0.51, 0.96, 0.2)
                                Text { id: badgeText; anchors.centerIn: parent; text: modelData.badge; textFormat: Text.PlainText; color: root.brandBlue; font.pixelSize: 10; font.bold: true }
                            }
                        }
                        Text { text: modelData.description; textFormat: Text.PlainText; color: "#a0a3ab"; font.pixelSize: 12 }
                        Text {
                            visible: modelData.link !== undefined
                            text: modelData.link !== undefined ? modelData.link : ""
                            textFormat: Text.PlainText; color: root.brandBlue; font.pixelSize: 12
                            MouseArea { anchors.fill: parent; onClicked: Qt.openUrlExternally(modelData.linkUrl) }
                        }
                    }
                }
                MouseArea { anchors.fill: parent; z: -1; onClicked: root.picker.select(modelData.raw) }
            }
        }
        Item { width: 1; height: 12 }
        Button {
            anchors.right: parent.right
            text: root.picker ? root.picker.buttonTitle : ""
            onClicked: root.picker.confirmSelection()
        }
    }
}
