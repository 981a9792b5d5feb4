import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The content of a notch window: its root view. The drawn notch becomes the only part of
// the window that takes pointer input.
Item {
    id: root
    // The window's view model and the window itself, handed over by the window code.
    readonly property var notchVm: typeof vm !== "undefined" ? vm : null
    readonly property var panelWindow: typeof notchWindow !== "undefined" ? notchWindow : null

    function reportRegion() {
        if (root.panelWindow)
            root.panelWindow.setNotchRegion(content.notchRegion)
    }

    ContentView {
        id: content
        anchors.fill: parent
        vm: root.notchVm
        onNotchRegionChanged: root.reportRegion()
    }

    Component.onCompleted: reportRegion()
}
