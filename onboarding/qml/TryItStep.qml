import QtQuick
import Tindral.Shell
import Tindral.Platform
import Tindral.Onboarding

// One checklist step: its badge (number, or a check once done), title and detail.
Rectangle {
    id: step
    property int number
    property string title
    property string detail
    property bool done: false
    property bool active: false

    implicitHeight: Math.max(26, texts.implicitHeight) + 24
    radius: 12
    color: active ? OnboardingAppearance.fade(OnboardingAppearance.brandBlue, 0.1)
                  : OnboardingAppearance.fade(OnboardingAppearance.primary, 0.04)
    border.width: 1
    border.color: active ? OnboardingAppearance.fade(OnboardingAppearance.brandBlue, 0.5)
                         : OnboardingAppearance.fade(OnboardingAppearance.primary, 0.08)
    Behavior on color { ColorAnimation { duration: Spring.durationMs(0.4, 0.8) } }

    Rectangle {
        id: badge
        x: 12; y: 12
        width: 26; height: 26; radius: 13
        color: step.done ? OnboardingAppearance.green
             : step.active ? OnboardingAppearance.brandBlue
             : OnboardingAppearance.fade(OnboardingAppearance.secondary, 0.25)
        Behavior on color { ColorAnimation { duration: Spring.durationMs(0.4, 0.8) } }
        Symbol {
            anchors.centerIn: parent
            name: "checkmark"
            color: "white"
            size: 12
            scale: step.done ? 1 : 0.01
            opacity: step.done ? 1 : 0
            Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.4, 0.8); easing: Spring.easing(0.4, 0.8) } }
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }
        Text {
            anchors.centerIn: parent
            visible: !step.done
            text: step.number
            color: step.active ? "white" : OnboardingAppearance.secondary
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }
    Column {
        id: texts
        x: badge.x + badge.width + 12
        y: 12
        width: step.width - x - 12
        spacing: 2
        Text {
            text: step.title
            textFormat: Text.PlainText
            color: step.done ? OnboardingAppearance.secondary : OnboardingAppearance.primary
            font.pixelSize: 13
            font.weight: Font.DemiBold
            font.strikeout: step.done
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: step.detail
            textFormat: Text.PlainText
            color: OnboardingAppearance.secondary
            font.pixelSize: 12
        }
    }
}
