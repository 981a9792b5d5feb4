import QtQuick
import QtQuick.Controls
import Tindral.Settings

// A round colour swatch that acts as a button; a ring marks the chosen one.
Item {
    id: swatch
    property bool isSelected: false
    property color color: "gray"
    property bool isSystemDefault: false
    signal clicked()
    implicitWidth: 32
    implicitHeight: 32

    Rectangle { anchors.fill: parent; radius: width / 2; color: swatch.color }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(SettingsTheme.text.r, SettingsTheme.text.g, SettingsTheme.text.b, 0.15)
    }
    Rectangle {
        visible: swatch.isSelected
        anchors.centerIn: parent
        width: 28
        height: 28
        radius: 14
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(1, 1, 1, 0.5)
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: swatch.clicked()
    }
    ToolTip.visible: swatch.isSystemDefault && mouse.containsMouse
    ToolTip.text: "Use your desktop's accent color"
}
