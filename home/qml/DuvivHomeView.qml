import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Home

// The home tab: the home page, once the first launch is over (until then the tab is empty
// and nothing of the page runs). It fades in and out with the tab.
Item {
    id: root

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    // Kept built while the panel is closed (false), shown again on reopening (true).
    property bool pageShown: true
    readonly property bool gated: VessaViewCoordinator.firstLaunch
    // Its cards report the height they need as shown, so the panel is fitted to this page
    // itself, never to a second copy built to be measured.
    readonly property bool measuresInPlace: true

    implicitWidth: 568
    implicitHeight: page.item ? page.item.implicitHeight : 0

    Loader {
        id: page
        width: root.width
        height: root.height
        active: !root.gated
        opacity: status === Loader.Ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        sourceComponent: PrototypeHomeView {
            vm: root.vm
            darkMode: root.darkMode
            isDuvivMeasuring: root.isDuvivMeasuring
            pageShown: root.pageShown
        }
    }
}
