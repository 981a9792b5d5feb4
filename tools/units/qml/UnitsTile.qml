import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// One cell of the "Also equals" grid: a unit's converted value with its symbol and name.
// Tapping selects the unit as the To unit; the copy button copies the value.
Item {
    id: tile

    property var tileData: ({})
    property bool darkMode: true
    // Three rows of tiles (the currencies) share the section's height: the name moves up
    // beside the symbol and the value fits the rest.
    property bool compact: false
    property bool hovering: hover.hovered
    readonly property bool tapped: tileData.tapped === true
    // Something of the tile is cut to fit: its tooltip then carries the whole of it.
    readonly property bool cut: valueLabel.truncated || nameLabel.truncated || headerName.truncated

    signal select()
    signal copy()

    ProtoStyle { id: ps; darkMode: tile.darkMode }

    implicitHeight: compact ? 35 : stack.implicitHeight + 10
    scale: tapped ? 0.95 : 1
    Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.3, 0.6); easing: Spring.easing(0.3, 0.6) } }

    ToolTip.visible: hovering && !copyHover.hovered
    ToolTip.delay: 800
    ToolTip.text: tile.cut ? (tileData.detail || "") + "\n" + (tileData.tooltip || "") : (tileData.tooltip || "")

    Rectangle {
        anchors.fill: parent
        radius: 11
        color: ps.withOpacity(ps.primary, tile.hovering ? 0.08 : 0.045)
        border.width: 0.5
        border.color: ps.withOpacity(ps.primary, tile.hovering ? 0.14 : 0.05)
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    HoverHandler { id: hover }
    // A click on the copy button is the button's alone: the tile does not take it as a tap.
    TapHandler {
        onTapped: (eventPoint) => {
            const p = copyButton.mapFromItem(tile, eventPoint.position)
            if (!(copyButton.shown && copyButton.contains(p)))
                tile.select()
        }
    }

    Column {
        id: stack
        x: 8; y: tile.compact ? 4 : 5
        width: parent.width - 16
        spacing: tile.compact ? 1 : 2

        Item {
            width: parent.width
            height: tile.compact ? 12 : 14
            Row {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (copyButton.shown ? copyButton.width + 4 : 0)
                spacing: 4
                Text {
                    id: symbolLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: tile.tileData.symbol || ""
                    textFormat: Text.PlainText
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 9
                    color: ps.grey
                }
                Text {
                    id: headerName
                    anchors.verticalCenter: parent.verticalCenter
                    visible: tile.compact
                    width: Math.max(0, parent.width - symbolLabel.width - parent.spacing)
                    text: tile.tileData.name || ""
                    textFormat: Text.PlainText
                    // Beside the symbol the name shrinks to fit before it is cut.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 5
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: "Geist"; font.pixelSize: 8
                    color: ps.grey
                }
            }
            Rectangle {
                id: copyButton
                objectName: "tileCopy"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 16; height: 16; radius: 8
                color: ps.withOpacity(ps.primary, 0.08)
                readonly property bool shown: tile.hovering || tile.tileData.justCopied === true
                scale: shown ? 1 : 0.00001
                opacity: shown ? 1 : 0
                Behavior on scale { NumberAnimation { duration: 150 } }
                Behavior on opacity { NumberAnimation { duration: 150 } }
                Symbol {
                    anchors.centerIn: parent
                    name: tile.tileData.justCopied ? "checkmark" : "doc.on.doc"
                    size: 8
                    color: ps.withOpacity(ps.primary, 0.7)
                }
                HoverHandler { id: copyHover }
                TapHandler {
                    onTapped: tile.copy()
                }
                ToolTip.visible: copyHover.hovered
                ToolTip.delay: 600
                ToolTip.text: "Copy"
            }
        }
        // Shrinks to 0.6 of its size before it is cut.
        Text {
            id: valueLabel
            objectName: "tileValue"
            width: parent.width
            height: tile.compact ? tile.height - 4 - 12 - 1 - 3 : implicitHeight
            verticalAlignment: Text.AlignVCenter
            text: tile.tileData.valueText || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            fontSizeMode: tile.compact ? Text.Fit : Text.HorizontalFit
            minimumPixelSize: 8
            font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 13
            color: ps.primary
            opacity: tile.tileData.hasValue ? 1 : 0.4
        }
        Text {
            id: nameLabel
            visible: !tile.compact
            width: parent.width
            text: tile.tileData.name || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: "Geist"; font.pixelSize: 8
            color: ps.grey
        }
    }
}
