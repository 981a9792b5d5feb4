import QtQuick
import Tindral.Platform
import Tindral.Ui

// A segmented control: one segment per option; the selected one sits on a capsule of the
// primary colour that slides from segment to segment.
//   STSegmented { options: [false, true]; titles: ["°C", "°F"]; selection: …; onSelected: (v) => … }
Rectangle {
    id: root
    property var options: []
    property var titles: []
    property var selection
    signal selected(var value)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: row.implicitHeight + 4
    radius: height / 2
    color: PanelPalette.faded(PanelPalette.primary, 0.08)

    readonly property int selectedIndex: {
        for (let i = 0; i < options.length; ++i)
            if (options[i] === selection)
                return i
        return -1
    }

    Rectangle {
        id: thumb
        visible: root.selectedIndex >= 0
        readonly property Item target: segments.count > 0 && root.selectedIndex >= 0 ? segments.itemAt(root.selectedIndex) : null
        x: target ? target.x + 2 : 2
        y: 2
        width: target ? target.width : 0
        height: 18
        radius: 9
        color: PanelPalette.primary
        // Slides from segment to segment on the tap's spring.
        Behavior on x { NumberAnimation { duration: Spring.durationMs(0.32, 0.78); easing: Spring.easing(0.32, 0.78) } }
        Behavior on width { NumberAnimation { duration: Spring.durationMs(0.32, 0.78); easing: Spring.easing(0.32, 0.78) } }
    }
    Row {
        id: row
        x: 2
        y: 2
        Repeater {
            id: segments
            model: root.options.length
            Item {
                required property int index
                readonly property bool isSelected: index === root.selectedIndex
                implicitWidth: label.implicitWidth + 16
                implicitHeight: 18
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: root.titles[index] !== undefined ? root.titles[index] : ""
                    font.family: "Geist"
                    font.pixelSize: 9
                    font.weight: parent.isSelected ? Font.DemiBold : Font.Medium
                    color: parent.isSelected ? PanelPalette.windowBackground : "gray"
                }
                TapHandler { onTapped: root.selected(root.options[index]) }
            }
        }
    }
}
