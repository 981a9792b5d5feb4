import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Hud
import Tindral.Duviv

// The open panel's header row: the tab strip in the left wing, a black block the width of
// the closed notch in the middle (so the row reads as two wings around the camera
// housing), and in the right wing either the level indicator of a running level peek or
// the camera, settings and battery controls. The rules live in OpenHeaderModel; this file
// only lays out and draws. The panel sets the height; the header sets none.
//   OpenHeader { vm: panel.vm; width: panel.width; height: 34 }
Item {
    id: header

    property var vm: null

    // The appearance's text colour, the header's gray, and the window background colour
    // the control symbols are drawn in.
    property color primaryColor: "white"
    property color secondaryColor: "#8e8e93"
    property color windowBackgroundColor: "#1e1e1e"

    readonly property alias model: model

    OpenHeaderModel {
        id: model
        vm: header.vm
    }

    // The wings fade in as the panel opens and out as it closes.
    property real wingOpacity: model.wingOpacity
    Behavior on wingOpacity {
        NumberAnimation { duration: 250; easing.type: Easing.OutCubic }
    }
    readonly property bool wingsFading: wingOpacity > 0 && wingOpacity < 1

    readonly property real middleWidth: model.showsMiddleBlock ? model.middleBlockWidth : 0
    readonly property real wingWidth: Math.max(0, (header.width - middleWidth) / 2)

    // A 30 × 30 capsule in the primary colour with the symbol in the window colour.
    component ControlButton: Item {
        id: control
        property string symbol
        property string label
        signal clicked()

        implicitWidth: 30
        implicitHeight: 30

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: header.primaryColor
        }
        Symbol {
            anchors.centerIn: parent
            name: control.symbol
            color: header.windowBackgroundColor
            size: 16
        }
        TapHandler {
            onTapped: control.clicked()
        }
        Accessible.role: Accessible.Button
        Accessible.name: control.label
    }

    // ---- left wing: the tab strip ----------------------------------------------------
    Item {
        id: leftWing
        x: 0
        width: header.wingWidth
        height: header.height
        z: 2
        opacity: header.wingOpacity
        visible: opacity > 0

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            Loader {
                active: model.showsTabStrip
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: TabSelectionView {
                    height: 30
                    primaryColor: header.primaryColor
                    secondaryColor: header.secondaryColor
                }
            }
        }
    }

    // ---- middle: the notch repeated ----------------------------------------------------
    DuvivShapeItem {
        id: middleBlock
        visible: model.showsMiddleBlock
        x: header.wingWidth
        width: header.middleWidth
        height: header.height
        topCornerRadius: 6
        bottomCornerRadius: 14
        color: model.middleBlockFilled ? "black" : "transparent"
    }

    // ---- right wing: level indicator or controls ----------------------------------------
    Item {
        id: rightWing
        x: header.width - width
        width: header.wingWidth
        height: header.height
        z: 2
        opacity: header.wingOpacity
        visible: opacity > 0

        // The level indicator comes in scaled from 0.8 and fading in, and leaves the same way.
        OpenDuvivHUD {
            id: levelIndicator
            property real shown: model.showsLevelIndicator ? 1 : 0
            Behavior on shown {
                NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
            }
            visible: shown > 0
            opacity: shown
            scale: 0.8 + 0.2 * shown
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            type: model.levelType
            value: model.levelValue
            icon: model.levelIcon
            showPercentage: model.levelShowsPercentage
        }

        Row {
            id: controls
            visible: model.controlsSlot === "controls"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            ControlButton {
                visible: model.showsCameraButton
                anchors.verticalCenter: parent.verticalCenter
                symbol: "web.camera"
                label: "Camera"
                onClicked: model.toggleCamera()
            }
            ControlButton {
                visible: model.showsSettingsButton
                anchors.verticalCenter: parent.verticalCenter
                symbol: "gear"
                label: "Settings"
                onClicked: model.openSettings()
            }
            VessaBatteryView {
                id: battery
                objectName: "headerBattery"
                visible: model.showsBatteryIndicator && battery.hasBattery
                anchors.verticalCenter: parent.verticalCenter
                vm: header.vm
                batteryWidth: 30
                isCharging: model.batteryIsCharging
                isInLowPowerMode: model.batteryIsInLowPowerMode
                isPluggedIn: model.batteryIsPluggedIn
                levelBattery: model.batteryLevel
                maxCapacity: model.batteryMaxCapacity
                timeToFullCharge: model.batteryTimeToFullCharge
                isForNotification: false
                primaryColor: header.primaryColor
                secondaryColor: header.secondaryColor
            }
        }
    }
}
