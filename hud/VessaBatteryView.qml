import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Hud

// The battery indicator: the level as a percentage beside the battery glyph (outline, a
// fill whose length and colour follow the level and the power state, and the charging or
// plug symbol over it). The rules live in VessaBatteryViewModel; this file only draws.
//   VessaBatteryView { batteryWidth: 30; levelBattery: 80; isCharging: true }
Item {
    id: view

    property alias batteryWidth: model.batteryWidth
    property alias levelBattery: model.levelBattery
    property alias isCharging: model.isCharging
    property alias isInLowPowerMode: model.isInLowPowerMode
    property alias isPluggedIn: model.isPluggedIn
    property alias isForNotification: model.isForNotification
    property real maxCapacity: 0
    property int timeToFullCharge: 0
    property var vm: null

    property color primaryColor: "white"
    property color secondaryColor: "#8e8e93"

    implicitWidth: row.implicitWidth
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
}
