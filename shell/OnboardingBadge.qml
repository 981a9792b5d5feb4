import QtQuick
import Tindral.Shell

// A small capsule with its text in capitals, on the onboarding blue.
Rectangle {
    id: badge
    property string text
    implicitWidth: label.implicitWidth + 12
    implicitHeight: 16
    radius: height / 2
    color: OnboardingAppearance.brandBlue
    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text.toUpperCase()
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 9
        font.bold: true
        font.letterSpacing: 0.4
    }
}
