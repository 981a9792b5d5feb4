import QtQuick
import Tindral.Settings

// The battery indicator and the power notices.
PaneScaffold {
    title: "Battery"
    BatteryPaneModel { id: rules }
    Component.onCompleted: rules.appeared()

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
