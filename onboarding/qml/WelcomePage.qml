import QtQuick
import Tindral.Shell
import Tindral.Onboarding

// The first page: the logo and name, where the tools live, and the labelled drawing.
OnboardingPage {
    id: page
    footer.primaryTitle: "Get Started"
    footer.onPrimary: onboarding.flow.advance()

    Column {
        width: parent.width
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/resources/images/TindralLogo.svg"
                sourceSize: Qt.size(68, 68)
                width: 34
                height: 34
                fillMode: Image.PreserveAspectFit
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Tindral"
                color: OnboardingAppearance.primary
                font.pixelSize: 26
                font.bold: true
            }
        }
        Item { width: 1; height: 10 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Your music, calendar and files live in the notch\nat the top of your screen. "
                  + (onboarding.openOnHover ? "Hover it to open." : "Click it to open.")
            textFormat: Text.PlainText
            color: OnboardingAppearance.secondary
            font.pixelSize: 13
            lineHeight: 1.15
        }
        Item { width: 1; height: 40 }
        DuvivAnatomy { anchors.horizontalCenter: parent.horizontalCenter }
        Item { width: 1; height: 14 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "The notch, opened"
            color: OnboardingAppearance.tertiary
            font.pixelSize: 11
        }
    }
}
