import QtQuick
import QtQuick.Controls
import Tindral.Settings

// The panes' slider, tinted with the accent colour. The track and the handle give their
// own implicit sizes, so the slider takes the handle's height (and the pointer and the
// keys) wherever it is placed, without its user sizing it.
Slider {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitHandleWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitHandleHeight + topPadding + bottomPadding)
    padding: 2
    focusPolicy: Qt.StrongFocus
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 4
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
        implicitWidth: 16
        implicitHeight: 16
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: 16
        height: 16
        radius: 8
        color: "white"
        border.color: control.activeFocus ? SettingsTheme.accent : Qt.rgba(0, 0, 0, 0.2)
    }
}
