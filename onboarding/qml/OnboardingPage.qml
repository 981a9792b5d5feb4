import QtQuick
import QtQuick.Layouts
import Tindral.Onboarding

// The shared page layout: at least 28 points above the content, the spare height split above
// and below it, and the footer at the bottom.
//   OnboardingPage { footer.primaryTitle: "Continue"; onPrimary: …; Column { … } }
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
        FlowFooter {
            id: pageFooter
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
        }
    }
}
