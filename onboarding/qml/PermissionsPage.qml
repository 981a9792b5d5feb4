import QtQuick
import Tindral.Shell
import Tindral.Onboarding

// The second page: calendar and reminders, and the volume and brightness keys, each with its
// live state. Nothing here holds the flow back.
OnboardingPage {
    id: page
    footer.primaryTitle: "Continue"
    footer.onPrimary: onboarding.flow.advance()

    PermissionsModel { id: permissions }
    Component.onCompleted: permissions.start()

    Column {
        width: parent.width
        OnboardingHeader {
            width: parent.width
            symbol: "lock.shield.fill"
            title: "Allow a couple of things"
            subtitle: "Both are optional. Turn on what you'd like to use; you can change it later in settings."
        }
        Item { width: 1; height: 28 }
        Column {
            x: 24
            width: parent.width - 48
            spacing: 10
            OnboardingRow {
                objectName: "calendarRow"
                width: parent.width
                symbol: "calendar"
                title: "Calendar & Reminders"
                detail: "See your next events and reminders when you open the notch."
                AccessControl {
                    objectName: "calendarAccess"
                    access: permissions.calendar
                    working: permissions.requestingCalendar
                    onRequest: permissions.requestCalendarAccess()
                    onOpenSettings: permissions.openCalendarSettings()
                }
            }
            OnboardingRow {
                objectName: "accessibilityRow"
                width: parent.width
                symbol: "speaker.wave.2.fill"
                title: "Accessibility"
                detail: permissions.accessibilityDetail
                badge: permissions.keysCanBeTaken ? "Recommended" : ""
                AccessControl {
                    objectName: "accessibilityAccess"
                    visible: permissions.keysCanBeTaken
                    access: permissions.accessibility
                    onRequest: permissions.requestAccessibility()
                }
            }
        }
    }
    extra: Row {
        anchors.horizontalCenter: parent.horizontalCenter
        bottomPadding: 4
        spacing: 5
        Symbol { anchors.verticalCenter: parent.verticalCenter; name: "lock.fill"; color: OnboardingAppearance.secondary; size: 10 }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Used only for these features. Nothing is collected or shared."
            color: OnboardingAppearance.secondary
            font.pixelSize: 11
        }
    }
}
