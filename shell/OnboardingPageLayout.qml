import QtQuick
import QtQuick.Layouts
import Tindral.Shell

// The layout every onboarding page shares, the music source picker too: at least `topSpacing`
// above the content, the spare height split above and below it, an optional line above the
// footer, and the footer at the bottom.
//   OnboardingPageLayout { footer.primaryTitle: "Continue"; footer.onPrimary: …; Column { … } }
Item {
    id: page
    default property alias content: contentSlot.data
    property alias footer: pageFooter
    property alias extra: extraSlot.data
    property real topSpacing: 28

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Item { Layout.fillHeight: true; Layout.minimumHeight: page.topSpacing; Layout.preferredHeight: page.topSpacing }
        Item {
            id: contentSlot
            Layout.fillWidth: true
            Layout.preferredHeight: childrenRect.height
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 0; Layout.preferredHeight: page.topSpacing }
        Item {
            id: extraSlot
            Layout.fillWidth: true
            Layout.preferredHeight: childrenRect.height
        }
        OnboardingFooter {
            id: pageFooter
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
        }
    }
}
