import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Home

// One cell of the "Also equals" grid: a unit's converted value with its symbol and name.
// Tapping selects the unit as the To unit; the copy button copies the value.
Item {
    id: tile

    property var tileData: ({})
    property bool darkMode: true
    // Three rows of tiles (the currencies) leave no room for the names.
    property bool compact: false
    property bool hovering: hover.hovered
    readonly property bool tapped: tileData.tapped === true

    signal select()
    signal copy()

    ProtoStyle { id: ps; darkMode: tile.darkMode }

    implicitHeight: stack.implicitHeight + 10
    scale: tapped ? 0.95 : 1
    Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.3, 0.6); easing: Spring.easing(0.3, 0.6) } }

    ToolTip.visible: hovering && !copyHover.hovered
    ToolTip.delay: 800
    ToolTip.text: tileData.tooltip || ""

    Rectangle {
        anchors.fill: parent
        radius: 11
        color: ps.withOpacity(ps.primary, tile.hovering ? 0.08 : 0.045)
        border.width: 0.5
        border.color: ps.withOpacity(ps.primary, tile.hovering ? 0.14 : 0.05)
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    HoverHandler { id: hover }
    TapHandler {
        onTapped: tile.select()
    }

    Column {
        id: stack
        x: 8; y: 5
        width: parent.width - 16
        spacing: 2

        Item {
            width: parent.width
            height: 14
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: tile.tileData.symbol || ""
                textFormat: Text.PlainText
                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 9
                color: ps.grey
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
        Text {
            objectName: "tileValue"
            width: parent.width
            text: tile.tileData.valueText || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: tile.compact ? 11 : 13
            color: ps.primary
            opacity: tile.tileData.hasValue ? 1 : 0.4
        }
        Text {
            visible: !tile.compact
            width: parent.width
            text: tile.tileData.name || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: "Geist"; font.pixelSize: 8
            color: ps.grey
        }
    }
}
