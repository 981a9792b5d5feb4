import QtQuick
import QtQuick.Controls
import Tindral.Settings

// The panes' switch, tinted with the accent colour.
Switch {
    id: control
    padding: 0
    spacing: 0
    implicitWidth: 34
    implicitHeight: 20
    text: ""
    indicator: Rectangle {
        x: 0
        y: 0
        implicitWidth: 34
        implicitHeight: 20
        radius: 10
        color: control.checked ? SettingsTheme.accent : SettingsTheme.fill
        border.color: SettingsTheme.separator
        Rectangle {
            width: 16
            height: 16
            radius: 8
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "white"
            border.color: Qt.rgba(0, 0, 0, 0.12)
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: Item {}
}
