import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Shell
import Tindral.Settings

// One row of the shortcut pane: the shortcut's label and its recorder button.
RowLayout {
    id: root
    property alias name: recorder.name
    spacing: 8

    ShortcutRecorder { id: recorder }

    Label {
        text: recorder.label
        textFormat: Text.PlainText
        Layout.preferredWidth: 140
        horizontalAlignment: Text.AlignRight
    }

    Button {
        id: field
        text: recorder.displayText
        checkable: false
        highlighted: recorder.recording
        focusPolicy: Qt.StrongFocus
        Layout.preferredWidth: 160
        onClicked: {
            forceActiveFocus()
            recorder.startRecording()
        }
        onActiveFocusChanged: if (!activeFocus) recorder.cancelRecording()
        Keys.onPressed: (event) => {
            event.accepted = recorder.handleKey(event.key, event.modifiers)
        }
    }

    ToolButton {
        text: "✕"
        visible: recorder.hasCombination && !recorder.recording
        onClicked: recorder.clear()
    }
}
