import QtQuick
import Tindral.Platform
import Tindral.Ui
import Tindral.Analytics
import Tindral.Shell

// The refresh button: turns once per tap and once each time a fetch starts (`turns` only grows).
Item {
    id: button
    property int turns: 0
    property bool spinning: false
    signal tapped()

    implicitWidth: 20
    implicitHeight: 20
    opacity: enabled ? 1 : 0.4

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: PanelPalette.faded(PanelPalette.primary, area.containsMouse ? 0.12 : 0.07)
    }
    Symbol {
        anchors.centerIn: parent
        name: "arrow.clockwise"
        size: 10
        color: PanelPalette.primary
        rotation: button.turns * 360
        Behavior on rotation { NumberAnimation { duration: Spring.durationMs(0.6, 0.7); easing: Spring.easing(0.6, 0.7) } }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: button.enabled
        hoverEnabled: true
        onClicked: button.tapped()
    }
}
