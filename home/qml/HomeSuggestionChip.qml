import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Home

// The current suggestion as a chip: its symbol and text, the action button when it opens a
// page, and the close button (a check mark for a dismiss-only suggestion).
Rectangle {
    id: chip

    readonly property bool hasAction: HomeSuggestionEngine.actionTitle.length > 0 && HomeSuggestionEngine.target.length > 0
    readonly property bool dismissOnly: HomeSuggestionEngine.target.length === 0

    implicitWidth: line.implicitWidth + 13
    height: 24
    radius: 12
    antialiasing: true
    color: PanelPalette.faded(PanelPalette.primary, 0.07)
    opacity: visible ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200 } }

    Row {
        id: line
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: HomeSuggestionEngine.icon
            color: PanelPalette.primary
            size: 10
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: HomeSuggestionEngine.text
            textFormat: Text.PlainText
            maximumLineCount: 1
            color: PanelPalette.primary
            font.family: "Geist"
            font.weight: Font.Medium
            font.pixelSize: 10
        }
        ReminderActionButton {
            visible: chip.hasAction
            anchors.verticalCenter: parent.verticalCenter
            title: HomeSuggestionEngine.actionTitle
            onClicked: HomeCardActions.takeSuggestionAction()
        }
        ReminderCloseButton {
            anchors.verticalCenter: parent.verticalCenter
            done: chip.dismissOnly
            onClicked: HomeCardActions.dismissSuggestion()
        }
    }
}
