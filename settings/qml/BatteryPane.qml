import QtQuick
import Tindral.Settings

// The battery indicator and the power notices.
PaneScaffold {
    id: pane
    title: "Battery"
    BatteryPaneModel { id: rules }
    // Each time it comes on screen (panes are kept while the window lives).
    readonly property bool onScreen: pane.visible && pane.Window.window !== null && pane.Window.window.visible
    onOnScreenChanged: if (onScreen) rules.appeared()
    Component.onCompleted: if (onScreen) rules.appeared()

    FormSection {
        title: "General"
        ToggleRow { label: "Show battery indicator"; key: "showBatteryIndicator" }
        ToggleRow { label: "Show power status notifications"; key: "showPowerStatusNotifications" }
    }
    FormSection {
        title: "Battery Information"
        ToggleRow { label: "Show battery percentage"; key: "showBatteryPercentage" }
        ToggleRow { label: "Show power status icons"; key: "showPowerStatusIcons" }
    }
}
