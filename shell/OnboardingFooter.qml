import QtQuick
import Tindral.Shell

// Back on the left, the step dots in the middle, the primary button on the right. Both side
// areas are `sideWidth` wide, so the dots stay centred with or without Back.
Item {
    id: footer
    property bool hasProgress: false
    property int index: 0
    property int count: 0
    property bool canGoBack: false
    property string progressLabel: ""
    property string primaryTitle
    property bool primaryEnabled: true
    property bool working: false
    property real sideWidth: 120
    signal back()
    signal primary()

    // The page's place in its flow, read once from `source` (an object with hasProgress,
    // progressIndex, progressCount, canGoBack and progressLabel, as the onboarding flow has).
    function takeProgress(source) {
        footer.hasProgress = source.hasProgress
        footer.index = source.progressIndex
        footer.count = source.progressCount
        footer.canGoBack = source.canGoBack
        footer.progressLabel = source.progressLabel
    }

    // Return presses the primary button.
    function activate() {
        if (primaryButton.pressable)
            footer.primary()
    }

    implicitHeight: 12 + 30 + 22

    Item {
        id: backArea
        x: 24
        y: 12
        width: footer.sideWidth
        height: 30
        Item {
            id: backButton
            objectName: "backButton"
            visible: footer.hasProgress && footer.canGoBack
            anchors.verticalCenter: parent.verticalCenter
            width: backRow.implicitWidth
            height: 30
            Accessible.role: Accessible.Button
            Accessible.name: "Back"
            Row {
                id: backRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "chevron.left"; color: OnboardingAppearance.secondary; size: 11 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Back"
                    color: OnboardingAppearance.secondary
                    font.pixelSize: 13
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: footer.back()
            }
        }
    }
    OnboardingStepDots {
        objectName: "stepDots"
        visible: footer.hasProgress && footer.count >= 2
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12 + (30 - height) / 2
        index: footer.index
        count: footer.count
        label: footer.progressLabel
    }
    Item {
        x: footer.width - 24 - width
        y: 12
        width: footer.sideWidth
        height: 30
        OnboardingButton {
            id: primaryButton
            objectName: "primaryButton"
            anchors.right: parent.right
            title: footer.primaryTitle
            enabled: footer.primaryEnabled
            working: footer.working
            onClicked: footer.primary()
        }
    }
}
