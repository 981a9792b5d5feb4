import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Home

// A small round close button: a check mark when the reminder counts as done, else a cross.
HomeTileButtonStyle {
    id: button
    property bool done: false
    Accessible.name: done ? "Done" : "Dismiss"
    contentItem: Rectangle {
        implicitWidth: 16
        implicitHeight: 16
        radius: 8
        antialiasing: true
        color: PanelPalette.faded(PanelPalette.primary, 0.08)
        Symbol { anchors.centerIn: parent; name: button.done ? "checkmark" : "xmark"; color: "gray"; size: 8 }
    }
}
