import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// One metric tile: symbol and title, the figure with rolling digits, the detail, and a ring
// (or the network's arrows). The selected tile is filled with the metric's colour.
HomeTileButtonStyle {
    id: tile

    property var tileData: ({})
    readonly property bool selected: tileData.selected === true
    readonly property color rowColor: selected ? Qt.rgba(1, 1, 1, 0.75) : "#8e8e93"
    readonly property color accent: selected ? "white" : (tileData.color || "#8e8e93")

    Accessible.name: tileData.accessibleName || ""
    Accessible.checked: selected

    contentItem: Item {
        implicitHeight: row.implicitHeight + 16
        implicitWidth: 120

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: PanelPalette.secondaryFill
            opacity: tile.hovered ? 0.8 : 0.55
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            opacity: tile.selected ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.35, 0.8); easing: Spring.easing(0.35, 0.8) } }
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.lighter(tile.tileData.color || "#0a84ff", 1.2) }
                GradientStop { position: 1; color: tile.tileData.color || "#0a84ff" }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: 0.5
            border.color: PanelPalette.faded(PanelPalette.primary, tile.hovered && !tile.selected ? 0.18 : 0.08)
        }

        Row {
            id: row
            x: 8
            y: 8
            width: parent.width - 16
            spacing: 8
            Column {
                width: row.width - figureSlot.width - 8
                spacing: 2
                Row {
                    spacing: 4
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: tile.tileData.symbol || ""
                        size: 9
                        color: tile.accent
                        SequentialAnimation on opacity {
                            running: tile.tileData.pulses === true && tile.visible
                            loops: Animation.Infinite
                            onRunningChanged: if (!running) parent.opacity = 1
                            NumberAnimation { to: 0.35; duration: 500; easing.type: Easing.InOutQuad }
                            NumberAnimation { to: 1; duration: 500; easing.type: Easing.InOutQuad }
                        }
                    }
                    Text {
                        text: tile.tileData.title || ""
                        textFormat: Text.PlainText
                        color: tile.rowColor
                        font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                    }
                }
                NumericText {
                    objectName: "tileValue"
                    text: tile.tileData.value || ""
                    color: tile.selected ? "white" : PanelPalette.primary
                    font.family: "Geist Tabular"; font.weight: Font.Bold; font.pixelSize: 14
                }
                Text {
                    width: parent.width
                    text: tile.tileData.detail || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: tile.rowColor
                    font.family: "Geist Tabular"; font.pixelSize: 9
                }
            }
            Item {
                id: figureSlot
                width: 26; height: 26
                anchors.verticalCenter: parent.verticalCenter
                StatsRing {
                    visible: tile.tileData.ring === true
                    anchors.fill: parent
                    fraction: tile.tileData.fraction || 0
                    color: tile.accent
                }
                Column {
                    visible: tile.tileData.ring !== true
                    anchors.centerIn: parent
                    spacing: 2
                    Symbol {
                        name: "arrow.up"; size: 9; color: tile.accent
                        opacity: tile.tileData.outActive ? 1 : 0.3
                        transform: Translate { y: tile.tileData.outActive ? -1 : 0 }
                        Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.3, 0.6); easing: Spring.easing(0.3, 0.6) } }
                    }
                    Symbol {
                        name: "arrow.down"; size: 9; color: tile.accent
                        opacity: tile.tileData.inActive ? 1 : 0.3
                        transform: Translate { y: tile.tileData.inActive ? 1 : 0 }
                        Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.3, 0.6); easing: Spring.easing(0.3, 0.6) } }
                    }
                }
            }
        }
    }
}
