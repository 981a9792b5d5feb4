import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Shelf

// One shelf tile: the thumbnail or icon over the name, on a background that shows the
// selection and a drop hovering the tile. ShelfTileInput over the whole tile takes the
// clicks, the context menu and the drag-out; ShelfItemViewModel holds the rules.
Item {
    id: tile

    property var tileModel: null
    property bool darkMode: true

    readonly property color accent: "#0a84ff"
    readonly property color primary: darkMode ? "white" : "black"
    readonly property bool inDrag: tileModel ? tileModel.isPartOfActiveDrag : false
    readonly property bool selected: tileModel ? tileModel.isSelected : false
    readonly property bool dropTargeted: tileModel ? tileModel.isDropTargeted : false

    width: 105 + 10
    height: column.implicitHeight + 20

    Rectangle {
        id: background
        anchors.fill: parent
        visible: !tile.inDrag
        radius: 12
        color: tile.dropTargeted ? Qt.rgba(0.04, 0.52, 1, 0.25)
                                 : tile.selected ? Qt.rgba(0.04, 0.52, 1, 0.15) : "transparent"
        border.width: tile.dropTargeted ? 3 : tile.selected ? 2 : 1
        border.color: tile.dropTargeted ? Qt.rgba(0.04, 0.52, 1, 0.9)
                                        : tile.selected ? Qt.rgba(0.04, 0.52, 1, 0.8) : "transparent"
        Behavior on color { ColorAnimation { duration: 100; easing.type: Easing.InOutQuad } }
    }

    Column {
        id: column
        visible: !tile.inDrag
        x: 5
        y: 10
        width: 105
        spacing: 2

        Item {
            width: 56
            height: 56
            anchors.horizontalCenter: parent.horizontalCenter
            // The shadow under the picture.
            Rectangle {
                anchors.fill: picture
                anchors.topMargin: 2
                anchors.bottomMargin: -2
                radius: 12
                color: Qt.rgba(0, 0, 0, 0.15)
                visible: tile.tileModel && tile.tileModel.hasThumbnail
            }
            ShelfPicture {
                id: picture
                anchors.fill: parent
                radius: 12
                image: tile.tileModel ? tile.tileModel.thumbnail : undefined
                iconName: tile.tileModel ? tile.tileModel.iconName : ""
            }
            // Texts, links and files without a picture: a symbol on a soft square.
            Rectangle {
                anchors.fill: parent
                radius: 12
                visible: !!tile.tileModel && !tile.tileModel.hasThumbnail && tile.tileModel.symbolName.length > 0
                color: Qt.rgba(tile.primary.r, tile.primary.g, tile.primary.b, 0.08)
                Symbol {
                    anchors.centerIn: parent
                    name: tile.tileModel ? tile.tileModel.symbolName : ""
                    size: 28
                    color: Qt.rgba(tile.primary.r, tile.primary.g, tile.primary.b, 0.75)
                }
            }
        }
        Text {
            width: 105
            height: 30
            text: tile.tileModel ? tile.tileModel.shownName : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignTop
            wrapMode: Text.Wrap
            maximumLineCount: 2
            color: tile.primary
            font.pixelSize: 12
            font.weight: Font.Medium
        }
    }

    ShelfTileInput {
        anchors.fill: parent
        viewModel: tile.tileModel
    }
}
