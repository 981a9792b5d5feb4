import QtQuick
import Tindral.Shell
import Tindral.Onboarding

// A page of the flow: the shared page layout with the page's place in the flow in its
// footer, taken when the page is built (so a page that fades out keeps its own dots).
//   OnboardingPage { footer.primaryTitle: "Continue"; footer.onPrimary: …; Column { … } }
OnboardingPageLayout {
    id: page
    Component.onCompleted: page.footer.takeProgress(onboarding.flow)
    Connections {
        target: page.footer
        function onBack() { onboarding.flow.goBack() }
    }
}
