import QtQuick
import Tindral.Platform
import Tindral.Ui
import Tindral.Analytics

// The four ranges; the selection's thumb glides to a new pick.
Rectangle {
    id: picker
    property string selection
    property string hovered: ""
    signal picked(string raw)
    readonly property var ranges: ["1D", "7D", "28D", "3M"]

    implicitWidth: 4 + 30 * ranges.length
    implicitHeight: 22
    radius: 8
    color: PanelPalette.faded(PanelPalette.primary, 0.05)

    Rectangle {
        id: thumb
        y: 2
        width: 30
        height: 18
        radius: 6
        x: 2 + 30 * Math.max(picker.ranges.indexOf(picker.selection), 0)
        color: PanelPalette.faded(PanelPalette.primary, 0.14)
        border.width: 0.5
        border.color: PanelPalette.faded(PanelPalette.primary, 0.1)
        Behavior on x { NumberAnimation { duration: Spring.durationMs(0.4, 0.82); easing: Spring.easing(0.4, 0.82) } }
    }
    Row {
        x: 2
        y: 2
        Repeater {
            model: picker.ranges
            Rectangle {
                required property string modelData
                width: 30
                height: 18
                radius: 6
                color: picker.hovered === modelData && picker.selection !== modelData ? PanelPalette.faded(PanelPalette.primary, 0.05) : "transparent"
                Text {
                    anchors.centerIn: parent
                    text: modelData
                    font.family: "monospace"
                    font.pixelSize: 9
                    font.weight: picker.selection === modelData ? Font.DemiBold : Font.Medium
                    color: picker.selection === modelData ? PanelPalette.primary : Qt.rgba(0.6, 0.6, 0.6, picker.hovered === modelData ? 1 : 0.8)
                }
                HoverHandler {
                    onHoveredChanged: {
                        if (hovered)
                            picker.hovered = modelData
                        else if (picker.hovered === modelData)
                            picker.hovered = ""
                    }
                }
                TapHandler { onTapped: picker.picked(modelData) }
            }
        }
    }
}
