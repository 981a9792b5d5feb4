import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The frame of every open page: the page together with the home dock, 8 points apart —
// a bar under the page, or a rail beside it when "protoDockVertical" is on. A scrollable
// page sits in a vertical scroll area (which holds still while the home page's inner list
// scrolls); any other page at the top of its slot.
//   ProtoShell {
//       id: shell; scrollable: router.scrollable; coordinator: vm.coordinator
//       naturalHeight: host.naturalHeight
//       PageHost { id: host; width: shell.pageWidth; height: shell.pageHeight }
//   }
Item {
    id: shell

    property bool scrollable: false
    property var coordinator: null
    property bool dockVertical: coordinator ? coordinator.protoDockVertical : false
    property bool darkMode: coordinator ? coordinator.protoDarkMode : true
    // The page's natural height; a scrollable page is laid out that tall.
    property real naturalHeight: 0

    // The page's items.
    default property alias content: slot.flickableData
    readonly property real pageWidth: slot.width
    readonly property real pageHeight: scrollable ? Math.max(slot.height, naturalHeight) : slot.height

    function scrollToTop() {
        slot.contentY = 0
    }

    readonly property real railWidth: 48
    readonly property real dockHeight: 58
    readonly property real dockSpacing: 8

    Flickable {
        id: slot
        x: shell.dockVertical ? shell.railWidth + shell.dockSpacing : 0
        y: 0
        width: shell.dockVertical ? Math.max(0, shell.width - shell.railWidth - shell.dockSpacing) : shell.width
        height: shell.dockVertical ? shell.height
                                   : Math.max(0, shell.height - shell.dockHeight - shell.dockSpacing)
        contentWidth: width
        contentHeight: shell.pageHeight
        interactive: shell.scrollable && !(shell.coordinator && shell.coordinator.homeInnerScrollActive)
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        clip: true
    }

    ProtoShellDock {
        x: 0
        y: shell.dockVertical ? 0 : shell.height - shell.dockHeight
        width: shell.dockVertical ? shell.railWidth : shell.width
        height: shell.dockVertical ? shell.height : shell.dockHeight
        vertical: shell.dockVertical
        coordinator: shell.coordinator
        darkMode: shell.darkMode
    }
}
