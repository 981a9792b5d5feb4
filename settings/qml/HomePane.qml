import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Tindral.Platform
import Tindral.Shell
import Tindral.Settings

// The home dashboard's cards, wellness reminders, quick access pins, the focus command,
// today's tasks and the hand-off to coding agents.
PaneScaffold {
    id: pane
    title: "Home"
    HomePaneModel {
        id: rules
        // Each showing refreshes today's tasks once.
        shown: pane.visible && pane.Window.window !== null && pane.Window.window.visible
    }
    Setting { id: focusName; key: "focusShortcutName" }
    Setting { id: promptTemplate; key: "agentPromptTemplate" }
    Setting { id: handoff; key: "agentHandoffEnabled" }

    FormSection {
        title: "Home"
        footer: "Break, water and stretch reminders adapt to how long you've been working, and show up less often if you keep dismissing them. Focus silences them. Meeting and shelf suggestions appear at most once per session."
        footerAlignment: Text.AlignRight
        ToggleRow { label: "Show status chips"; key: "homeShowStatusChips" }
        ToggleRow { label: "Show CPU usage"; key: "homeShowCPU" }
        ToggleRow { label: "Smart suggestions"; key: "homeSmartSuggestions" }
        ToggleRow { label: "Thought of the day"; key: "homeShowThought" }
        ToggleRow { label: "Personalised break reminders"; key: "wellnessNudges" }
        ToggleRow { label: "Show reminders in closed notch"; key: "wellnessPeek"; enabled: rules.wellnessPeekEnabled }
        FormRow {
            SettingsButton { objectName: "resetReminders"; text: "Reset reminder learning"; onClicked: rules.resetWellness() }
        }
    }

    FormSection {
        title: "Quick Access"
        footer: "Tiles fill with the features you use most, favouring recent use. Pinned features always stay."
        footerAlignment: Text.AlignRight
        Repeater {
            model: rules.pinned
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Layout.minimumHeight: 36
                spacing: 8
                PageIcon { view: modelData.raw; size: 20 }
                Text {
                    Layout.fillWidth: true
                    text: modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: SettingsTheme.text
                }
                SettingsButton { text: "Unpin"; onClicked: rules.unpin(modelData.raw) }
            }
        }
        Text {
            visible: rules.pinned.length === 0
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 4
            text: "No pinned features. Right-click a Quick Access tile to pin it."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: SettingsTheme.secondaryText
        }
        FormRow {
            SettingsButton { text: "Reset Quick Access"; onClicked: rules.resetQuickAccess() }
        }
    }

    FormSection {
        title: "Focus"
        footer: "Focus always pauses notch interruptions like track-change peeks. To also switch the desktop's do-not-disturb, put a program in the focus folder (or on your PATH) that turns it on when given \"on\" and off when given \"off\". Then enter its name here."
        footerAlignment: Text.AlignRight
        FormRow {
            label: "Program name"
            SettingsTextField {
                objectName: "focusName"
                placeholderText: "e.g. toggle-focus"
                text: focusName.value === undefined ? "" : focusName.value
                onTextEdited: focusName.value = text
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.minimumHeight: 36
            spacing: 8
            SettingsButton {
                objectName: "testOn"
                text: "Test On"
                enabled: rules.focusTestEnabled
                onClicked: rules.testFocus(true)
            }
            SettingsButton {
                objectName: "testOff"
                text: "Test Off"
                enabled: rules.focusTestEnabled
                onClicked: rules.testFocus(false)
            }
            Item { Layout.fillWidth: true }
            SettingsButton { text: "Open Focus Folder"; onClicked: rules.openFocusFolder() }
        }
    }

    FormSection {
        title: "Today's Tasks"
        footer: "Tasks are stored in a reminders list (\"Duviv Tasks\" by default) of your calendars, so they sync wherever your calendars do. The notch peeks when a task's \"Remind Me\" time comes. Focus runs a countdown and turns on Focus above."
        footerAlignment: Text.AlignRight
        ToggleRow { label: "Show today's tasks"; key: "homeShowTasks" }
        FormRow {
            label: "Reminders list"
            enabled: rules.listPickerEnabled
            SettingsPicker {
                objectName: "tasksList"
                model: rules.listEntries
                textRole: "title"
                currentIndex: rules.listIndex
                onActivated: (index) => rules.chooseList(index)
            }
        }
        FormRow {
            label: rules.focusLengthText
            enabled: rules.tasksControlsEnabled
            RowLayout {
                spacing: 4
                SettingsButton { text: "−"; enabled: rules.canDecreaseFocusLength; onClicked: rules.stepFocusLength(-1) }
                SettingsButton { text: "+"; enabled: rules.canIncreaseFocusLength; onClicked: rules.stepFocusLength(1) }
            }
        }
        ToggleRow {
            label: "Show focus countdown in closed notch"
            key: "showTaskFocusLiveActivity"
            enabled: rules.tasksControlsEnabled
        }
        ToggleRow { label: "Show running timers in closed notch"; key: "showTimersLiveActivity" }
        FormRow {
            visible: rules.accessButtonShown
            SettingsButton {
                objectName: "tasksAccess"
                text: rules.accessButtonText
                onClicked: rules.accessButtonClicked()
            }
        }
    }

    FormSection {
        title: "Send to AI"
        footer: "Adds a \"Send to\" menu to tasks. Cursor opens with the prompt filled in; Claude and Codex open with it on the clipboard, ready to paste. {task} is replaced by the task's title."
        footerAlignment: Text.AlignRight
        ToggleRow { label: "Show \"Send to\" on tasks"; key: "agentHandoffEnabled" }
        Repeater {
            model: rules.agents
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Layout.minimumHeight: 36
                spacing: 6
                enabled: modelData.enabled
                opacity: enabled ? 1 : 0.45
                Symbol { name: modelData.symbol; size: 16; color: SettingsTheme.accent }
                Text {
                    text: modelData.name
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: SettingsTheme.text
                }
                Text {
                    visible: modelData.note.length > 0
                    Layout.fillWidth: true
                    text: modelData.note
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    color: SettingsTheme.secondaryText
                }
                Item { Layout.fillWidth: modelData.note.length === 0 }
                SettingsSwitch {
                    objectName: "agent:" + modelData.raw
                    checked: modelData.on
                    onToggled: rules.setAgentEnabled(modelData.raw, checked)
                }
            }
        }
        FormRow {
            label: "Prompt"
            enabled: rules.promptEnabled
            SettingsTextField {
                placeholderText: "Help me get this done: {task}"
                text: promptTemplate.value === undefined ? "" : promptTemplate.value
                onTextEdited: promptTemplate.value = text
            }
        }
    }
}
