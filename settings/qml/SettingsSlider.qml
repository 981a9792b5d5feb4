import QtQuick
import QtQuick.Controls
import Tindral.Settings

// The panes' slider, tinted with the accent colour.
Slider {
    id: control
    implicitWidth: 200
    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: control.availableWidth
        height: 4
        radius: 2
        color: SettingsTheme.fill
        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: SettingsTheme.accent
        }
    }
    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: 16
        height: 16
        radius: 8
        color: "white"
        border.color: Qt.rgba(0, 0, 0, 0.2)
    }
}
