import QtQuick
import QtQuick.Controls
import Tindral.Settings

// A one-line text field; `echoPassword` hides what is typed.
TextField {
    id: control
    property bool echoPassword: false
    implicitWidth: 240
    implicitHeight: 26
    font.pixelSize: 13
    color: SettingsTheme.text
    placeholderTextColor: SettingsTheme.secondaryText
    selectByMouse: true
    echoMode: echoPassword ? TextInput.Password : TextInput.Normal
    leftPadding: 8
    rightPadding: 8
    opacity: enabled ? 1 : 0.45
    background: Rectangle {
        radius: 6
        color: SettingsTheme.control
        border.color: control.activeFocus ? SettingsTheme.accent : SettingsTheme.separator
    }
}
