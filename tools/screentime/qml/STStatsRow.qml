import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// Unlocks, app switches and the longest focus for the days in scope, one tile each.
Row {
    id: row
    property var tiles: []
    spacing: 6

    Repeater {
        model: row.tiles
        HomeSurface {
            id: tile
            required property var modelData
            cornerRadius: 12
            padding: 7
            width: (row.width - 12) / 3
            scale: hovering ? 1.02 : 1
            Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.3, 0.7); easing: Spring.easing(0.3, 0.7) } }
            Column {
                width: parent.width
                spacing: 2
                Row {
                    spacing: 4
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: tile.modelData.icon; size: 8; color: "gray" }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: tile.modelData.title
                        font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                        color: "gray"
                    }
                }
                Text {
                    width: parent.width
                    text: tile.modelData.value
                    textFormat: Text.PlainText
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9
                    font.family: "Geist Tabular"; font.weight: Font.Bold; font.pixelSize: 13
                    color: PanelPalette.primary
                }
                Text {
                    width: parent.width
                    text: tile.modelData.sub
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.family: "Geist"; font.pixelSize: 9
                    color: "gray"
                }
            }
        }
    }
}
