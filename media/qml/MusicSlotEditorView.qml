import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Media

// The slot editor: a preview row of five slots, a clear target and the palette of controls.
Rectangle {
    id: root
    property MusicControlSlots slotModel
    property bool shuffleOn: false
    property bool repeatOn: false
    property bool favoriteOn: false
    readonly property color tile: "#2c2d33"
    color: "#1e1f24"
    implicitWidth: 620
    implicitHeight: outer.implicitHeight + 24
    Component.onCompleted: if (slotModel) slotModel.ensureSlotCount(5)

    function iconColor(raw) {
        if ((raw === "shuffle" && shuffleOn) || (raw === "repeatMode" && repeatOn) || (raw === "favorite" && favoriteOn))
            return "#ff3b30"
        return "white"
    }

    Column {
        id: outer
        x: 12; y: 12
        width: parent.width - 24
        spacing: 12
        Column {
            width: parent.width
            spacing: 8
            Row {
                width: parent.width
                Text { id: head; text: "Layout Preview"; textFormat: Text.PlainText; color: "#a0a3ab"; font.pixelSize: 14; font.bold: true }
                Item { width: parent.width - head.width - hint.width; height: 1 }
                Text { id: hint; text: "Drag items in the preview to reorder or drop from the palette"; textFormat: Text.PlainText; color: "#a0a3ab"; font.pixelSize: 11 }
            }
            Row {
                spacing: 12
                Rectangle {
                    radius: 8; color: root.tile
                    width: slotRow.implicitWidth + 24; height: slotRow.implicitHeight + 24
                    Row {
                        id: slotRow
                        x: 12; y: 12; spacing: 6
                        Repeater {
                            model: root.slotModel ? root.slotModel.slotNames : []
                            delegate: Rectangle {
                                objectName: "slot-" + index
                                width: 44; height: 44; radius: 8; color: "#3a3b42"
                                Rectangle {
                                    visible: modelData === "none"
                                    anchors.centerIn: parent; width: 32; height: 32; radius: 6
                                    color: "transparent"; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.3)
                                }
                                Symbol {
                                    visible: modelData !== "none"
                                    anchors.centerIn: parent
                                    name: root.slotModel.iconOf(modelData)
                                    color: root.iconColor(modelData)
                                    size: modelData === "playPause" ? 18 : 15
                                }
                                DropArea {
                                    anchors.fill: parent
                                    keys: ["text/plain"]
                                    onDropped: (drop) => root.slotModel.applyDrop(drop.text, index)
                                }
                            }
                        }
                    }
                }
                Column {
                    spacing: 8
                    Rectangle {
                        objectName: "clearTarget"
                        width: 56; height: 56; radius: 10; color: root.tile
                        anchors.horizontalCenter: parent.horizontalCenter
                        Symbol { anchors.centerIn: parent; name: "trash"; color: "white"; size: 16 }
                        DropArea { anchors.fill: parent; keys: ["text/plain"]; onDropped: (drop) => root.slotModel.applyClearDrop(drop.text) }
                    }
                    Text { width: 72; horizontalAlignment: Text.AlignHCenter; text: "Clear slot"; textFormat: Text.PlainText; color: "#a0a3ab"; font.pixelSize: 10 }
                }
            }
            Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.1) }
            Text { text: "Drag a control onto a slot"; textFormat: Text.PlainText; color: "#a0a3ab"; font.pixelSize: 11 }
            Flickable {
                width: parent.width; height: paletteRow.implicitHeight + 20
                contentWidth: paletteRow.implicitWidth; clip: true
                ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AlwaysOn }
                Row {
                    id: paletteRow
                    y: 4; spacing: 12
                    Repeater {
                        model: root.slotModel ? root.slotModel.paletteNames() : []
                        delegate: Column {
                            spacing: 6
                            Rectangle {
                                objectName: "palette-" + modelData
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 44; height: 44; radius: 8; color: root.tile
                                Symbol { anchors.centerIn: parent; name: root.slotModel.iconOf(modelData); color: "white"; size: modelData === "playPause" ? 18 : 15 }
                                TapHandler { onTapped: root.slotModel.addFromPalette(modelData) }
                            }
                            Text { width: 60; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WordWrap; maximumLineCount: 2; text: root.slotModel.titleOf(modelData); textFormat: Text.PlainText; color: "#a0a3ab"; font.pixelSize: 10 }
                        }
                    }
                }
            }
        }
        Row {
            width: parent.width
            Item { width: parent.width - reset.width; height: 1 }
            Button { id: reset; flat: true; text: "Reset to Defaults"; palette.buttonText: "#4ea1ff"; palette.windowText: "#4ea1ff"; onClicked: root.slotModel.resetToDefaults() }
        }
    }
}
