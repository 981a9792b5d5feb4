import QtQuick
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Settings

// A switch bound straight to one settings key, with its label.
FormRow {
    id: row
    property alias key: setting.key
    Setting { id: setting }
    SettingsSwitch {
        objectName: "switch:" + setting.key
        checked: setting.value === true
        onToggled: setting.value = checked
    }
}
