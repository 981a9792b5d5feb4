import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Tindral.Platform
import Tindral.Settings

// The calendar's display switches and which calendars and reminder lists the notch uses.
PaneScaffold {
    id: pane
    title: "Calendar"
    CalendarPaneModel {
        id: rules
        // Access is asked for (never with a prompt) each time the pane is shown.
        shown: pane.visible && pane.Window.window !== null && pane.Window.window.visible
    }

    FormSection {
        ToggleRow { label: "Show calendar"; key: "showCalendar" }
        ToggleRow { label: "Hide completed reminders"; key: "hideCompletedReminders" }
        ToggleRow { label: "Hide all-day events"; key: "hideAllDayEvents" }
        ToggleRow { label: "Auto-scroll to next event"; key: "autoScrollToNextEvent" }
        ToggleRow { label: "Always show full event titles"; key: "showFullEventTitles" }
    }

    Repeater {
        model: [
            { title: "Calendars", kind: "calendars" },
            { title: "Reminders", kind: "reminders" }
        ]
        delegate: FormSection {
            required property var modelData
            readonly property bool allowed: modelData.kind === "calendars" ? rules.calendarsAllowed : rules.remindersAllowed
            objectName: "section:" + modelData.kind
            title: modelData.title
            Repeater {
                model: allowed ? (modelData.kind === "calendars" ? rules.calendars : rules.reminders) : []
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.minimumHeight: 32
                    spacing: 8
                    enabled: rules.rowsEnabled
                    opacity: enabled ? 1 : 0.45
                    Rectangle { width: 10; height: 10; radius: 5; color: modelData.tint }
                    Text {
                        Layout.fillWidth: true
                        text: modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: SettingsTheme.text
                    }
                    CalendarSwitch {
                        objectName: "calendar:" + modelData.id
                        tint: modelData.tint
                        checked: modelData.on
                        onToggled: rules.setSelected(modelData.id, checked)
                    }
                }
            }
            ColumnLayout {
                visible: !allowed
                Layout.fillWidth: true
                Layout.margins: 10
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    text: modelData.kind === "calendars" ? rules.calendarsMessage : rules.remindersMessage
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    font.pixelSize: 13
                    color: "#ff453a"
                }
                Text {
                    visible: rules.accessDetail.length > 0
                    Layout.fillWidth: true
                    text: rules.accessDetail
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    font.pixelSize: 11
                    color: SettingsTheme.secondaryText
                }
                SettingsButton {
                    Layout.alignment: Qt.AlignHCenter
                    text: modelData.kind === "calendars" ? "Open Calendar Folder" : "Open Reminders Folder"
                    onClicked: rules.openCalendarFolder()
                }
            }
        }
    }
}
