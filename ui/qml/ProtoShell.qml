import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// The frame of every page of the open panel: the page with the tool dock under it, or the
// tool rail at its left when "protoDockVertical" is on (8 points apart). A scrolling page
// sits in a ProtoScrollArea; any other is pinned to the top, a short one with room below.
// The page item is handed over and placed in the frame:
//   ProtoShell { id: shell; scrollable: router.scrollable; naturalHeight: host.naturalHeight
//                page: host }
//   PageHost { id: host; width: shell.pageWidth; height: shell.pageHeight }
Item {
    id: shell

    property bool scrollable: false
    property bool dockVertical: VessaViewCoordinator.protoDockVertical
    // The page's natural height; a scrolling page is laid out that tall.
    property real naturalHeight: 0
    property Item page: null

    readonly property real railWidth: 48
    readonly property real dockHeight: 58
    readonly property real spacing: 8
    readonly property real pageWidth: area.width
    readonly property real pageHeight: scrollable ? Math.max(area.height, naturalHeight) : area.height
    readonly property alias scrollArea: area
    // Page-level changes move with the panel's spring (response 0.5 s, damping fraction 1).
    readonly property real springResponse: 0.5
    readonly property real springDamping: 1.0
    // 0 with the dock, 1 with the rail; springs between the two when the setting flips.
    property real railAmount: dockVertical ? 1 : 0
    Behavior on railAmount {
        NumberAnimation {
            duration: Spring.durationMs(shell.springResponse, shell.springDamping)
            easing: Spring.easing(shell.springResponse, shell.springDamping)
        }
    }

    function scrollToTop() {
        area.contentY = 0
    }

    onPageChanged: if (page) page.parent = area.contentItem

    ProtoScrollArea {
        id: area
        objectName: "pageScrollArea"
        x: shell.railAmount * (shell.railWidth + shell.spacing)
        width: Math.max(0, shell.width - x)
        height: Math.max(0, shell.height - (1 - shell.railAmount) * (shell.dockHeight + shell.spacing))
        contentHeight: shell.pageHeight
        scrollable: shell.scrollable
    }

    Loader {
        id: strip
        z: 1
        active: true
        sourceComponent: shell.dockVertical ? railComponent : dockComponent
        // The rail slides in from the left, the dock up from below.
        x: shell.dockVertical ? -(1 - shell.railAmount) * shell.railWidth : 0
        y: shell.dockVertical ? 0 : shell.height - shell.dockHeight + shell.railAmount * shell.dockHeight
        opacity: shell.dockVertical ? shell.railAmount : 1 - shell.railAmount
        width: shell.dockVertical ? shell.railWidth : shell.width
        height: shell.dockVertical ? shell.height : shell.dockHeight
    }
    Component { id: dockComponent; ProtoDockBar { objectName: "dockBar" } }
    Component { id: railComponent; ProtoRailBar { objectName: "railBar" } }
}
