import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Hud

// The battery indicator: the level as a percentage beside the battery glyph (outline, a
// fill whose length and colour follow the level and the power state, and the charging or
// plug symbol over it), as one button that opens the battery popover below it. Nothing is
// drawn on a machine without a battery. The rules live in VessaBatteryViewModel; this file
// only draws.
//   VessaBatteryView { batteryWidth: 30; levelBattery: 80; isCharging: true }
Item {
    id: view

    property alias batteryWidth: model.batteryWidth
    property alias levelBattery: model.levelBattery
    property alias isCharging: model.isCharging
    property alias isInLowPowerMode: model.isInLowPowerMode
    property alias isPluggedIn: model.isPluggedIn
    property alias isForNotification: model.isForNotification
    property alias maxCapacity: model.maxCapacity
    property alias timeToFullCharge: model.timeToFullCharge
    property alias vm: model.vm

    property color primaryColor: "white"
    property color secondaryColor: "#8e8e93"

    // Whether the machine has a battery: without one the view draws nothing. A user that
    // shows or hides the view itself keeps this in its own condition.
    readonly property bool hasBattery: model.hasBattery
    visible: hasBattery
    implicitWidth: model.hasBattery ? row.implicitWidth : 0
    implicitHeight: Math.max(row.implicitHeight, model.batteryWidth)

    VessaBatteryViewModel { id: model }

    function fillColor(name) {
        switch (name) {
        case "yellow": return "#ffd60a"
        case "green": return "#30d158"
        case "red": return "#ff453a"
        default: return view.primaryColor
        }
    }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        // Pressed, the button shrinks to 0.95.
        scale: press.pressed ? 0.95 : 1
        Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

        Text {
            visible: model.showsPercentage
            anchors.verticalCenter: parent.verticalCenter
            text: model.percentageText
            color: view.secondaryColor
            font.pixelSize: 13
        }

        // The glyph: batteryWidth + 1 wide.
        Item {
            id: glyph
            width: model.batteryWidth + 1
            height: model.batteryWidth
            anchors.verticalCenter: parent.verticalCenter

            Rectangle {
                id: outline
                x: 0
                width: parent.width - 3
                height: model.fillHeight + 4
                anchors.verticalCenter: parent.verticalCenter
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(view.primaryColor.r, view.primaryColor.g, view.primaryColor.b, 0.5)
            }
            // The terminal.
            Rectangle {
                x: outline.width + 0.5
                width: 2
                height: outline.height * 0.36
                anchors.verticalCenter: parent.verticalCenter
                radius: 1
                color: Qt.rgba(view.primaryColor.r, view.primaryColor.g, view.primaryColor.b, 0.5)
            }
            Rectangle {
                x: 2
                width: Math.min(model.fillWidth, outline.width - 4)
                height: model.fillHeight
                anchors.verticalCenter: parent.verticalCenter
                radius: 2.5
                color: view.fillColor(model.fillColorName)
            }
            Item {
                visible: model.powerSymbol.length > 0
                width: model.batteryWidth
                height: model.batteryWidth
                anchors.verticalCenter: parent.verticalCenter
                Symbol {
                    anchors.centerIn: parent
                    name: model.powerSymbol
                    color: view.primaryColor
                    size: 17
                }
            }
        }
    }

    MouseArea {
        id: press
        anchors.fill: row
        onClicked: model.togglePopupMenu()
    }

    Popup {
        id: popover
        y: view.height + 6
        x: view.width - width
        width: 280
        padding: 14
        visible: model.showPopupMenu
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: model.dismiss()
        background: Rectangle {
            radius: 12
            color: "#1c1c1e"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.12)
        }
        contentItem: BatteryMenuView {
            levelText: model.menuLevelText
            lines: model.menuLines
            hasSettingsLink: model.hasSettingsLink
            onOpenSettings: model.openBatterySettings()
            HoverHandler {
                onHoveredChanged: model.popoverHoverChanged(hovered)
            }
        }
    }
}
