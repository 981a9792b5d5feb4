import QtQuick
import Tindral.Ui
import Tindral.Analytics

// The three providers as a segmented row; a click on the selected one still reports it.
Rectangle {
    id: picker
    property string selection
    signal picked(string raw)
    property string hovered: ""

    implicitWidth: row.implicitWidth + 4
    implicitHeight: 22
    radius: 8
    color: PanelPalette.faded(PanelPalette.primary, 0.05)

    Row {
        id: row
        anchors.centerIn: parent
        Repeater {
            model: [{ raw: "datafast", name: "DataFast" }, { raw: "ga4", name: "GA4" }, { raw: "searchConsole", name: "Search" }]
            Rectangle {
                required property var modelData
                readonly property bool selected: picker.selection === modelData.raw
                width: itemRow.implicitWidth + 14
                height: 18
                radius: 6
                color: selected ? PanelPalette.faded(PanelPalette.primary, 0.14) : (picker.hovered === modelData.raw ? PanelPalette.faded(PanelPalette.primary, 0.05) : "transparent")
                Row {
                    id: itemRow
                    anchors.centerIn: parent
                    spacing: 4
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 5
                        height: 5
                        radius: 2.5
                        color: AnalyticsStyle.colorOf(modelData.raw)
                    }
                    Text {
                        text: modelData.name
                        font.family: "Geist"
                        font.pixelSize: 9
                        font.weight: selected ? Font.DemiBold : Font.Medium
                        color: selected ? PanelPalette.primary : PanelPalette.faded(PanelPalette.primary, picker.hovered === modelData.raw ? 0.85 : 0.6)
                    }
                }
                HoverHandler {
                    // A late leave of the previous item never clears the new one.
                    onHoveredChanged: {
                        if (hovered)
                            picker.hovered = modelData.raw
                        else if (picker.hovered === modelData.raw)
                            picker.hovered = ""
                    }
                }
                TapHandler { onTapped: picker.picked(modelData.raw) }
            }
        }
    }
}
