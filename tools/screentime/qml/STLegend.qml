import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// The category chips under the chart: hovering one brings it forward, clicking pins it.
// The long titles when they fit, else the short ones.
Item {
    id: legend
    property var model: null
    implicitHeight: 16

    readonly property bool longFits: longRow.implicitWidth <= width

    component Chip: HomeTileButtonStyle {
        id: chip
        required property var entry
        property bool useShort: false
        implicitHeight: 16
        contentItem: Rectangle {
            implicitWidth: content.implicitWidth + 10
            implicitHeight: 16
            radius: 8
            color: PanelPalette.faded(PanelPalette.primary, chip.entry.pinned ? 0.12 : (chip.entry.focused ? 0.06 : 0))
            Row {
                id: content
                anchors.centerIn: parent
                spacing: 4
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8; height: 8; radius: 2
                    color: chip.entry.color
                    scale: chip.entry.focused ? 1.2 : 1
                    Behavior on scale { NumberAnimation { duration: 150 } }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.useShort ? chip.entry.shortTitle : chip.entry.title
                    textFormat: Text.PlainText
                    font.family: "Geist"; font.pixelSize: 9
                    font.weight: chip.entry.focused ? Font.DemiBold : Font.Normal
                    color: chip.entry.focused ? PanelPalette.primary : "gray"
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: chip.entry.pinned
                    name: "xmark"; size: 6; color: PanelPalette.primary
                }
            }
        }
        onClicked: legend.model.clickCategory(entry.name)
        onHoveredChanged: hovered ? legend.model.enterCategory(entry.name) : legend.model.exitCategory(entry.name)
        ToolTip.visible: hovered
        ToolTip.text: entry.tooltip
    }

    Row {
        id: longRow
        visible: legend.longFits
        spacing: 4
        Repeater {
            model: legend.model ? legend.model.legend : []
            Chip { required property var modelData; entry: modelData }
        }
    }
    Row {
        visible: !legend.longFits
        spacing: 4
        Repeater {
            model: legend.model && !legend.longFits ? legend.model.legend : []
            Chip { required property var modelData; entry: modelData; useShort: true }
        }
    }
}
