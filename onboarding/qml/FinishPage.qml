import QtQuick
import Tindral.Shell
import Tindral.Onboarding

// The last page: a few tips, the settings link and Done.
OnboardingPage {
    id: page
    footer.primaryTitle: "Done"
    footer.onPrimary: onboarding.flow.finish()

    FinishTips { id: tips }

    Column {
        width: parent.width
        OnboardingHeader {
            width: parent.width
            symbol: "sparkles"
            title: "You're all set"
            subtitle: "A few things worth knowing:"
        }
        Item { width: 1; height: 22 }
        Column {
            x: 24
            width: parent.width - 48
            spacing: 8
            Repeater {
                model: tips.tips
                OnboardingRow {
                    required property var modelData
                    objectName: "tip-" + modelData.symbol
                    width: parent.width
                    symbol: modelData.symbol
                    title: modelData.title
                    detail: modelData.detail
                }
            }
        }
    }
    extra: Text {
        objectName: "settingsLink"
        anchors.horizontalCenter: parent.horizontalCenter
        bottomPadding: 4
        text: "Customize in Settings"
        color: OnboardingAppearance.brandBlue
        font.pixelSize: 13
        font.underline: linkArea.containsMouse
        Accessible.role: Accessible.Link
        Accessible.name: text
        MouseArea {
            id: linkArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: onboarding.flow.openSettings()
        }
    }
}
