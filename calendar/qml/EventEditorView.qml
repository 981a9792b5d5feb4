import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Calendar

// The event editor: header with Cancel, title and Save; title; all-day, start and end;
// calendar; location and notes; the error line; the two-tap delete. EventEditorModel holds
// the state and the rules.
Item {
    id: editorView

    property QtObject editor
    property bool darkMode: true
    readonly property color primary: darkMode ? "white" : "black"
    readonly property color secondary: darkMode ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(0, 0, 0, 0.55)
    readonly property color card: darkMode ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)
    readonly property color windowBackground: darkMode ? "#1e1e1e" : "#ececec"
    readonly property color red: "#ff453a"

    Keys.onEscapePressed: editor.cancel()

    component Field: TextField {
        font.family: "Geist"; font.pixelSize: 11
        color: editorView.primary
        placeholderTextColor: editorView.secondary
        background: Item {}
        enabled: editorView.editor !== null && !editorView.editor.isReadOnly
    }

    // The form exists only while there is an editor to show.
    Loader {
        anchors.fill: parent
        active: editorView.editor !== null
        sourceComponent: form
    }

    Component {
        id: form
    Column {
        spacing: 8
        // Shown: the editor holds the panel open and the panel takes the keyboard; gone: both end.
        Component.onCompleted: if (editorView.editor) editorView.editor.appeared()
        Component.onDestruction: if (editorView.editor) editorView.editor.disappeared()

        Item {
            width: parent.width
            height: 24
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Cancel"
                color: "gray"
                font.family: "Geist"; font.pixelSize: 11
                MouseArea { anchors.fill: parent; onClicked: editorView.editor.cancel() }
            }
            Text {
                anchors.centerIn: parent
                text: editorView.editor.headerTitle
                color: editorView.primary
                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 12
            }
            Rectangle {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                opacity: editorView.editor.isReadOnly ? 0 : 1
                width: saveText.implicitWidth + 20; height: 22; radius: 11
                color: editorView.editor.canSave ? editorView.primary : Qt.rgba(editorView.primary.r, editorView.primary.g, editorView.primary.b, 0.15)
                Text {
                    id: saveText
                    anchors.centerIn: parent
                    text: editorView.editor.isSaving ? "Saving…" : "Save"
                    color: editorView.editor.canSave ? editorView.windowBackground : "gray"
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 11
                }
                MouseArea { anchors.fill: parent; enabled: editorView.editor.canSave; onClicked: editorView.editor.save() }
            }
        }

        Rectangle {
            width: parent.width; height: 36; radius: 12; color: editorView.card
            Rectangle { x: 8; anchors.verticalCenter: parent.verticalCenter; width: 3; height: 18; radius: 1.5; color: editorView.red }
            Field {
                x: 16; width: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: "Title"
                font.pixelSize: 13; font.weight: Font.DemiBold
                text: editorView.editor.title
                focus: true
                onTextEdited: editorView.editor.title = text
                onAccepted: editorView.editor.save()
            }
        }

        Rectangle {
            width: parent.width; height: dateColumn.implicitHeight + 16; radius: 12; color: editorView.card
            Column {
                id: dateColumn
                x: 8; y: 8; width: parent.width - 16
                spacing: 6
                Row {
                    spacing: 8
                    Switch {
                        id: allDay
                        scale: 0.6
                        height: 20
                        checked: editorView.editor.isAllDay
                        enabled: !editorView.editor.isReadOnly
                        onToggled: editorView.editor.isAllDay = checked
                    }
                    Text { anchors.verticalCenter: parent.verticalCenter; text: "All-day"; color: editorView.primary; font.family: "Geist"; font.pixelSize: 11 }
                }
                Repeater {
                    model: [{ label: "Starts", start: true }, { label: "Ends", start: false }]
                    Item {
                        required property var modelData
                        width: dateColumn.width; height: 22
                        Text { anchors.verticalCenter: parent.verticalCenter; text: parent.modelData.label; color: "gray"; font.family: "Geist"; font.pixelSize: 11 }
                        DateTimeField {
                            objectName: parent.modelData.start ? "startField" : "endField"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            darkMode: editorView.darkMode
                            enabled: !editorView.editor.isReadOnly
                            dateOnly: editorView.editor.isAllDay
                            value: parent.modelData.start ? editorView.editor.start : editorView.editor.end
                            // The end cannot go before the start.
                            minimum: parent.modelData.start ? new Date(NaN) : editorView.editor.start
                            onEdited: value => {
                                if (parent.modelData.start)
                                    editorView.editor.start = value
                                else
                                    editorView.editor.end = value
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            visible: editorView.editor.calendarIds().length > 0 && !editorView.editor.isReadOnly
            width: parent.width; height: visible ? 34 : 0; radius: 12; color: editorView.card
            Text { x: 8; anchors.verticalCenter: parent.verticalCenter; text: "Calendar"; color: "gray"; font.family: "Geist"; font.pixelSize: 11 }
            ComboBox {
                anchors.right: parent.right; anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                height: 26; width: 150
                font.family: "Geist"; font.pixelSize: 11
                model: editorView.editor.calendarTitles()
                currentIndex: editorView.editor.calendarIds().indexOf(editorView.editor.calendarID)
                onActivated: index => editorView.editor.calendarID = editorView.editor.calendarIds()[index]
            }
        }

        Rectangle {
            width: parent.width; height: placeColumn.implicitHeight + 16; radius: 12; color: editorView.card
            Column {
                id: placeColumn
                x: 8; y: 8; width: parent.width - 16
                spacing: 6
                Field { width: parent.width; placeholderText: "Add location"; text: editorView.editor.location; onTextEdited: editorView.editor.location = text }
                Rectangle { width: parent.width; height: 1; color: editorView.card; opacity: 0.4 }
                Field { width: parent.width; placeholderText: "Add notes"; text: editorView.editor.notes; onTextEdited: editorView.editor.notes = text }
            }
        }

        Text {
            visible: editorView.editor.errorMessage.length > 0
            width: parent.width
            text: editorView.editor.errorMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: editorView.red
            font.family: "Geist"; font.pixelSize: 10
        }

        Rectangle {
            visible: editorView.editor.canDelete || (editorView.editor.isSaving && editorView.editor.headerTitle === "Edit Event")
            width: parent.width; height: 28; radius: 8
            color: Qt.rgba(1, 0.27, 0.23, 0.1)
            opacity: editorView.editor.canDelete ? 1 : 0.5
            Text {
                anchors.centerIn: parent
                text: editorView.editor.confirmDelete ? "Tap again to delete" : "Delete Event"
                color: editorView.red
                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 11
            }
            MouseArea { anchors.fill: parent; enabled: editorView.editor.canDelete; onClicked: editorView.editor.requestDelete() }
        }
    }
    }
}
