import QtQuick
import QtQuick.Controls
import Tindral.Shell
import Tindral.Onboarding

// A permission row's trailing control by state: a spinner while unknown, "Allow" while it can
// be asked, "Allowed" once granted, and "Open Settings" when refused.
Item {
    id: control
    property string access: "unknown"
    property bool working: false
    signal request()
    signal openSettings()

    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight
    readonly property Item current: access === "granted" ? allowed
                                  : access === "denied" ? settingsButton
                                  : access === "notDetermined" ? allowButton : spinner

    BusyIndicator {
        id: spinner
        visible: control.access === "unknown"
        running: visible
        implicitWidth: 18
        implicitHeight: 18
        anchors.right: parent.right
    }
    OnboardingButton {
        id: allowButton
        objectName: "allowButton"
        visible: control.access === "notDetermined"
        anchors.right: parent.right
        small: true
        title: "Allow"
        working: control.working
        onClicked: control.request()
    }
    Row {
        id: allowed
        visible: control.access === "granted"
        anchors.right: parent.right
        spacing: 4
        Symbol { anchors.verticalCenter: parent.verticalCenter; name: "checkmark.circle.fill"; color: OnboardingAppearance.green; size: 14 }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Allowed"
            color: OnboardingAppearance.green
            font.pixelSize: 13
            font.weight: Font.Medium
        }
    }
    Rectangle {
        id: settingsButton
        visible: control.access === "denied"
        anchors.right: parent.right
        implicitWidth: settingsText.implicitWidth + 16
        implicitHeight: 22
        radius: 5
        color: OnboardingAppearance.fade(OnboardingAppearance.primary, area.pressed ? 0.16 : 0.1)
        border.width: 1
        border.color: OnboardingAppearance.fade(OnboardingAppearance.primary, 0.12)
        Accessible.role: Accessible.Button
        Accessible.name: settingsText.text
        Text {
            id: settingsText
            anchors.centerIn: parent
            text: "Open Settings"
            color: OnboardingAppearance.primary
            font.pixelSize: 11
        }
        MouseArea { id: area; anchors.fill: parent; onClicked: control.openSettings() }
    }
}
