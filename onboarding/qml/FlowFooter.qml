import QtQuick
import Tindral.Onboarding

// A page's footer with the page's place in the flow, taken when the page is built (so a
// page that fades out keeps its own dots).
OnboardingFooter {
    id: footer
    Component.onCompleted: {
        const flow = onboarding.flow
        footer.hasProgress = flow.hasProgress
        footer.index = flow.progressIndex
        footer.count = flow.progressCount
        footer.canGoBack = flow.canGoBack
        footer.progressLabel = flow.progressLabel
    }
    onBack: onboarding.flow.goBack()
}
