import QtQuick
import Tindral.Shell

// A page's header: a tinted symbol tile over the title and the subtitle.
Column {
    id: header
    property string symbol
    property string title
    property string subtitle
    property color tint: OnboardingAppearance.brandBlue
    spacing: 14
    leftPadding: 32
    rightPadding: 32

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 60
        height: 60
        Rectangle {
            x: 0; y: 4; width: 60; height: 60; radius: 16
            color: OnboardingAppearance.fade(header.tint, 0.35)
            opacity: 0.6
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            gradient: Gradient {
                GradientStop { position: 0; color: header.tint }
                GradientStop { position: 1; color: OnboardingAppearance.fade(header.tint, 0.7) }
            }
        }
        Symbol { anchors.centerIn: parent; name: header.symbol; color: "white"; size: 26 }
    }
    Column {
        width: header.width - header.leftPadding - header.rightPadding
        spacing: 6
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: header.title
            textFormat: Text.PlainText
            color: OnboardingAppearance.primary
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: header.subtitle
            textFormat: Text.PlainText
            color: OnboardingAppearance.secondary
            font.pixelSize: 13
        }
    }
}
