import QtQuick
import Tindral.Media
import Tindral.Onboarding

// Where music plays: now playing's source picker with the page's place in the flow. Its
// button stores the choice, then ends the flow (music-only) or moves on.
MediaSourcePickerView {
    id: page
    drawsBackground: false
    picker: MediaSourcePicker {
        isStandalone: onboarding.flow.musicOnly
        onContinued: onboarding.flow.musicContinue()
    }
    Component.onCompleted: page.footer.takeProgress(onboarding.flow)
    Connections {
        target: page.footer
        function onBack() { onboarding.flow.goBack() }
    }
}
