import QtQuick
import QtQuick.Controls
import Tindral.Settings

// A push button; `prominent` fills it with the accent colour.
Button {
    id: control
    property bool prominent: false
    font.pixelSize: 13
    padding: 6
    leftPadding: 12
    rightPadding: 12
    opacity: enabled ? 1 : 0.45
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.prominent ? "white" : SettingsTheme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 26
        radius: 6
        color: control.prominent ? SettingsTheme.accent : SettingsTheme.control
        border.color: control.prominent ? "transparent" : SettingsTheme.separator
        opacity: control.down ? 0.75 : 1
    }
}
