import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The pill-shaped strip in the header's left wing: the product logo, the search button and
// one button per tab, the tab whose page the panel shows marked by a capsule that slides
// from tab to tab. The rules live in TabSelectionModel; this file only lays out and draws.
//   TabSelectionView { }
Item {
    id: strip

    // The appearance's text colour, and the colour of everything not selected.
    property color primaryColor: "white"
    property color secondaryColor: "#8e8e93"
    // The system's secondary fill, behind the selected tab.
    property color selectionFill: Qt.rgba(0.92, 0.92, 0.96, 0.16)

    readonly property alias model: tabModel

    implicitWidth: row.implicitWidth
    implicitHeight: 30

    TabSelectionModel { id: tabModel }

    // A button whose face is the symbol: 40 wide, a capsule as its hit shape, no look of
    // its own when hovered or pressed.
    component TabButton: Item {
        id: button
        property string label
        property string icon
        property bool selected: false
        property color tint: "gray"
        signal clicked()

        implicitWidth: 40
        implicitHeight: 26

        Symbol {
            anchors.centerIn: parent
            name: button.icon
            color: button.tint
            size: 15
        }

        TapHandler {
            id: tap
            // Only presses inside the capsule count.
            onTapped: (point) => {
                const p = point.position
                const r = button.height / 2
                const cx = Math.min(Math.max(p.x, r), button.width - r)
                if ((p.x - cx) * (p.x - cx) + (p.y - r) * (p.y - r) <= r * r)
                    button.clicked()
            }
        }
        Accessible.role: Accessible.Button
        Accessible.name: button.label
    }

    // The capsule of the selected tab: one for the whole strip, moved to the tab that is
    // selected, so a page change slides it instead of fading it.
    Rectangle {
        id: capsule
        readonly property Item target: tabRepeater.count > 0 && tabModel.selectedIndex >= 0
                                       ? tabRepeater.itemAt(tabModel.selectedIndex) : null
        visible: target !== null
        x: target ? row.x + target.x : x
        width: target ? target.width : 40
        height: 26
        y: (strip.height - height) / 2
        radius: height / 2
        color: strip.selectionFill
        Behavior on x {
            NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
        }
    }

    Row {
        id: row
        height: parent.height
        spacing: 0

        // The logo, 30 × 30 in a slot 40 wide.
        Item {
            width: 40
            height: row.height
            TabSelectionLogo {
                anchors.centerIn: parent
                width: 30
                height: 30
            }
        }

        TabButton {
            id: search
            anchors.verticalCenter: parent.verticalCenter
            label: tabModel.searchLabel
            icon: tabModel.searchIcon
            selected: tabModel.searchSelected
            tint: selected ? strip.primaryColor : strip.secondaryColor
            onClicked: tabModel.openSearch()

            HoverHandler { id: searchHover }
            ToolTip.visible: searchHover.hovered
            ToolTip.delay: 800
            ToolTip.text: tabModel.searchTooltip
        }

        Repeater {
            id: tabRepeater
            model: tabModel.tabs
            delegate: TabButton {
                required property var modelData
                required property int index
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                label: modelData.label
                icon: modelData.icon
                selected: modelData.selected
                tint: selected ? strip.primaryColor : strip.secondaryColor
                onClicked: tabModel.selectTab(index)
            }
        }
    }
}
