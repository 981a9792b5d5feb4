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
        // The tile's soft shadow, 4 points down: rings that widen and fade out to its radius.
        Repeater {
            model: 5
            Rectangle {
                required property int index
                readonly property real spread: 2 * (index + 1)
                x: -spread; y: 4 - spread
                width: 60 + 2 * spread; height: 60 + 2 * spread
                radius: 16 + spread
                color: OnboardingAppearance.fade(header.tint, 0.35 * 0.14)
            }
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
