import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Shell
import Tindral.Settings

// One recorder row: the shortcut's title, its combination (click, then press the new one;
// Escape cancels, Backspace clears) and what is wrong with it, if anything.
ColumnLayout {
    id: root
    property alias name: recorder.name
    Layout.fillWidth: true
    spacing: 0

    ShortcutRecorder { id: recorder; onRecordingChanged: status.changed() }
    ShortcutStatus { id: status; name: recorder.name }

    FormRow {
        label: recorder.label
        RowLayout {
            spacing: 4
            SettingsButton {
                id: field
                objectName: "recorder:" + recorder.name
                implicitWidth: 150
                text: recorder.displayText
                prominent: recorder.recording
                focusPolicy: Qt.StrongFocus
                onClicked: {
                    forceActiveFocus()
                    recorder.startRecording()
                }
                onActiveFocusChanged: if (!activeFocus) recorder.cancelRecording()
                Keys.onPressed: (event) => {
                    event.accepted = recorder.handleKey(event.key, event.modifiers)
                }
            }
            SettingsButton {
                text: "✕"
                implicitWidth: 26
                opacity: recorder.hasCombination && !recorder.recording ? 1 : 0
                enabled: opacity > 0
                onClicked: recorder.clear()
            }
        }
    }
    Text {
        visible: status.notice.length > 0
        Layout.alignment: Qt.AlignRight
        Layout.bottomMargin: 6
        text: status.notice
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: "#ff9f0a"
    }
}
