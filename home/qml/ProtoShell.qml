import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Home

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

    function scrollToTop() {
        area.contentY = 0
    }

    onPageChanged: if (page) page.parent = area.contentItem

    ProtoScrollArea {
        id: area
        objectName: "pageScrollArea"
        x: shell.dockVertical ? shell.railWidth + shell.spacing : 0
        width: shell.dockVertical ? Math.max(0, shell.width - shell.railWidth - shell.spacing) : shell.width
        height: shell.dockVertical ? shell.height : Math.max(0, shell.height - shell.dockHeight - shell.spacing)
        contentHeight: shell.pageHeight
        scrollable: shell.scrollable
    }

    Loader {
        id: strip
        z: 1
        active: true
        sourceComponent: shell.dockVertical ? railComponent : dockComponent
        x: 0
        y: shell.dockVertical ? 0 : shell.height - shell.dockHeight
        width: shell.dockVertical ? shell.railWidth : shell.width
        height: shell.dockVertical ? shell.height : shell.dockHeight
    }
    Component { id: dockComponent; ProtoDockBar { objectName: "dockBar" } }
    Component { id: railComponent; ProtoRailBar { objectName: "railBar" } }
}
