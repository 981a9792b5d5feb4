import QtQuick
import Tindral.Shell
import QtQuick.Controls

// The footer's primary button: onboarding blue, white title, a small spinner while working.
Rectangle {
    id: button
    property string title
    property bool working: false
    property bool small: false
    readonly property bool pressable: enabled && !working
    signal clicked()

    implicitWidth: content.implicitWidth + (small ? 16 : 28)
    implicitHeight: small ? 22 : 30
    radius: small ? 5 : 7
    color: OnboardingAppearance.brandBlue
    opacity: pressable ? (area.pressed ? 0.8 : 1) : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: title

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        BusyIndicator {
            visible: button.working
            running: visible
            width: button.small ? 12 : 14
            height: width
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: button.small ? 11 : 13
            font.weight: Font.DemiBold
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: button.pressable
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
