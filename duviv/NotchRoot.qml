import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The content of a notch window: its root view. The drawn notch becomes the only part of
// the window that takes pointer input.
Item {
    id: root
    // The window's view model, handed over by the window code.
    readonly property var notchVm: typeof vm !== "undefined" ? vm : null

    // Its controller hands the drawn notch to the window as its input region.
    ContentView {
        id: content
        anchors.fill: parent
        vm: root.notchVm
    }
}
