import QtQuick
import Tindral.Shell
import Tindral.Onboarding

// The user opens the real notch and drops a file on it; the checklist and the diagram follow.
OnboardingPage {
    id: page
    footer.primaryTitle: tryIt.buttonTitle
    footer.onPrimary: onboarding.flow.advance()

    TryItModel { id: tryIt; objectName: "tryItModel" }

    Column {
        width: parent.width
        TryItAnatomy {
            anchors.horizontalCenter: parent.horizontalCenter
            phase: tryIt.phase
            openOnHover: tryIt.openOnHover
            label: tryIt.diagramLabel
        }
        Item { width: 1; height: 28 }
        Column {
            width: parent.width
            spacing: 6
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: tryIt.title
                textFormat: Text.PlainText
                color: OnboardingAppearance.primary
                font.pixelSize: 22
                font.weight: Font.DemiBold
            }
            Text {
                x: 32
                width: parent.width - 64
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: tryIt.subtitle
                textFormat: Text.PlainText
                color: OnboardingAppearance.secondary
                font.pixelSize: 13
            }
        }
        Item { width: 1; height: 22 }
        Column {
            x: 24
            width: parent.width - 48
            spacing: 10
            TryItStep {
                objectName: "step1"
                width: parent.width
                number: 1
                title: "Open the notch"
                detail: tryIt.step1Detail
                done: tryIt.opened
                active: !tryIt.opened
            }
            TryItStep {
                objectName: "step2"
                width: parent.width
                number: 2
                title: "Drop a file on it"
                detail: tryIt.step2Detail
                done: tryIt.dropped
                active: tryIt.opened && !tryIt.dropped
            }
        }
    }
}
