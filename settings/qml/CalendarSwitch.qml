import QtQuick
import Tindral.Settings

// A switch in a calendar's own colour.
SettingsSwitch {
    id: control
    property color tint: SettingsTheme.accent
    indicator: Rectangle {
        implicitWidth: 34
        implicitHeight: 20
        radius: 10
        color: control.checked ? control.tint : SettingsTheme.fill
        border.color: SettingsTheme.separator
        Rectangle {
            width: 16
            height: 16
            radius: 8
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "white"
            border.color: Qt.rgba(0, 0, 0, 0.12)
        }
    }
}
