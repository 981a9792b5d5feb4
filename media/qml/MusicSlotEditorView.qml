import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Tindral.Platform
import Tindral.Shell
import Tindral.Media

// The slot editor: a preview row of five slots, a clear target and the palette of controls.
// Filled slots and palette tiles are drag sources whose payload ("slot:N", "control:<raw>")
// travels as plain text, also to other applications; slots and the clear target take drops.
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

    // Takes every press nothing else takes (an empty slot, the background), so that moving
    // on from there with the button held never starts a drag of a filled slot on the way.
    MouseArea {
        objectName: "pressCatcher"
        anchors.fill: parent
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
                            // By count: a drop changes what the cells show, never the cells
                            // themselves (one of them may be the drag's source).
                            model: root.slotModel ? 5 : 0
                            delegate: Rectangle {
                                id: cell
                                readonly property string raw: root.slotModel.slotNames[index] || "none"
                                readonly property bool filled: raw !== "none"
                                objectName: "slot-" + index
                                width: 44; height: 44; radius: 8; color: "#3a3b42"
                                opacity: Drag.active ? 0.4 : 1
                                // The empty slot: a dashed outline drawn on its inside.
                                Shape {
                                    objectName: "emptyOutline"
                                    visible: !cell.filled
                                    anchors.centerIn: parent; width: 32; height: 32
                                    ShapePath {
                                        strokeColor: Qt.rgba(1, 1, 1, 0.3)
                                        strokeWidth: 1
                                        strokeStyle: ShapePath.DashLine
                                        dashPattern: [4, 4]
                                        miterLimit: 10
                                        capStyle: ShapePath.FlatCap
                                        fillColor: "transparent"
                                        // A 32 × 32 rectangle of radius 6, half a line inside.
                                        startX: 6; startY: 0.5
                                        PathLine { x: 26; y: 0.5 }
                                        PathArc { x: 31.5; y: 6; radiusX: 5.5; radiusY: 5.5 }
                                        PathLine { x: 31.5; y: 26 }
                                        PathArc { x: 26; y: 31.5; radiusX: 5.5; radiusY: 5.5 }
                                        PathLine { x: 6; y: 31.5 }
                                        PathArc { x: 0.5; y: 26; radiusX: 5.5; radiusY: 5.5 }
                                        PathLine { x: 0.5; y: 6 }
                                        PathArc { x: 6; y: 0.5; radiusX: 5.5; radiusY: 5.5 }
                                    }
                                }
                                Symbol {
                                    id: slotIcon
                                    visible: cell.filled
                                    anchors.centerIn: parent
                                    name: root.slotModel.iconOf(cell.raw)
                                    color: root.iconColor(cell.raw)
                                    size: cell.raw === "playPause" ? 18 : 15
                                }
                                // A filled slot drags its payload; an empty one offers no drag.
                                DragHandler {
                                    id: slotDrag
                                    objectName: "slotDrag"
                                    target: null
                                    enabled: cell.filled
                                    // Started, not bound: the platform's drag ends it.
                                    onActiveChanged: if (active) cell.Drag.active = true
                                }
                                // The platform's drag took the pointer, so the handler never saw
                                // the release: let it go when the drag ends.
                                Drag.onActiveChanged: if (!Drag.active) {
                                    slotDrag.enabled = false
                                    slotDrag.enabled = Qt.binding(() => cell.filled)
                                }
                                Drag.dragType: Drag.Automatic
                                Drag.supportedActions: Qt.CopyAction | Qt.MoveAction
                                Drag.mimeData: ({ "text/plain": root.slotModel.slotDragItem(index) })
                                Drag.imageSource: slotIcon.source
                                Drag.hotSpot.x: 8; Drag.hotSpot.y: 8
                                DropArea {
                                    anchors.fill: parent
                                    keys: ["text/plain"]
                                    onDropped: (drop) => {
                                        root.slotModel.scheduleDrop(drop.text, index)
                                        drop.accept(Qt.CopyAction)
                                    }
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
                        DropArea {
                            anchors.fill: parent; keys: ["text/plain"]
                            onDropped: (drop) => {
                                root.slotModel.scheduleClearDrop(drop.text)
                                drop.accept(Qt.CopyAction)
                            }
                        }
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
                                id: paletteTile
                                objectName: "palette-" + modelData
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 44; height: 44; radius: 8; color: root.tile
                                opacity: Drag.active ? 0.4 : 1
                                Symbol { id: paletteIcon; anchors.centerIn: parent; name: root.slotModel.iconOf(modelData); color: "white"; size: modelData === "playPause" ? 18 : 15 }
                                TapHandler { onTapped: root.slotModel.addFromPalette(modelData) }
                                DragHandler {
                                    id: paletteDrag
                                    objectName: "paletteDrag"
                                    target: null
                                    onActiveChanged: if (active) paletteTile.Drag.active = true
                                }
                                Drag.onActiveChanged: if (!Drag.active) {
                                    paletteDrag.enabled = false
                                    paletteDrag.enabled = true
                                }
                                Drag.dragType: Drag.Automatic
                                Drag.supportedActions: Qt.CopyAction
                                Drag.mimeData: ({ "text/plain": root.slotModel.paletteDragItem(modelData) })
                                Drag.imageSource: paletteIcon.source
                                Drag.hotSpot.x: 8; Drag.hotSpot.y: 8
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
