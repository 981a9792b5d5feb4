import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Calendar

// The event editor: header with Cancel, title and Save; title; all-day, start and end;
// calendar; location and notes; the error line; the two-tap delete. EventEditorModel holds
// the state and the rules.
FocusScope {
    id: editorView

    property QtObject editor
    property bool darkMode: true
    readonly property color primary: darkMode ? "white" : "black"
    readonly property color secondary: darkMode ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(0, 0, 0, 0.55)
    readonly property color card: darkMode ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)
    readonly property color windowBackground: darkMode ? "#1e1e1e" : "#ececec"
    readonly property color red: "#ff453a"
    readonly property bool readOnly: editor !== null && editor.isReadOnly

    focus: true
    Keys.onEscapePressed: editor.cancel()

    component Field: TextField {
        font.family: "Geist"; font.pixelSize: 11
        color: editorView.primary
        placeholderTextColor: editorView.secondary
        background: Item {}
        leftPadding: 0; rightPadding: 0
    }

    // The form exists only while there is an editor to show.
    Loader {
        id: formLoader
        anchors.fill: parent
        focus: true
        active: editorView.editor !== null
        sourceComponent: form
    }

    Component {
        id: form
    Flickable {
        id: formFlick
        contentWidth: width
        contentHeight: formColumn.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        focus: true
    Column {
        id: formColumn
        width: formFlick.width
        spacing: 6
        // Shown: the editor holds the panel open and the panel takes the keyboard; gone: both end.
        Component.onCompleted: {
            if (!editorView.editor)
                return
            editorView.editor.appeared()
            // A new event takes typing in its title at once; the next turn makes sure again
            // once the panel is the key window.
            if (editorView.editor.headerTitle === "New Event") {
                titleField.forceActiveFocus()
                Qt.callLater(() => { if (titleField) titleField.forceActiveFocus() })
            }
        }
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
                objectName: "editorHeader"
                anchors.centerIn: parent
                text: editorView.editor.headerTitle
                color: editorView.primary
                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 12
            }
            Rectangle {
                objectName: "saveButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                // Invisible on a read-only event, still taking its place.
                opacity: editorView.readOnly ? 0 : 1
                enabled: !editorView.readOnly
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

        // The form's body: disabled as a whole on a read-only event.
        Column {
            id: body
            width: parent.width
            spacing: 6
            enabled: !editorView.readOnly

        Rectangle {
            width: parent.width; height: 36; radius: 12; color: editorView.card
            Rectangle {
                objectName: "accentBar"
                x: 8; anchors.verticalCenter: parent.verticalCenter
                width: 3; height: 18; radius: 1.5
                color: editorView.editor.accentColor
            }
            Field {
                id: titleField
                objectName: "titleField"
                x: 19; width: parent.width - 27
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
                // A mini switch in the panel's colours, its label beside it.
                Switch {
                    id: allDay
                    objectName: "allDaySwitch"
                    height: 18
                    padding: 0
                    spacing: 6
                    checked: editorView.editor.isAllDay
                    onToggled: editorView.editor.isAllDay = checked
                    indicator: Rectangle {
                        x: allDay.leftPadding
                        anchors.verticalCenter: parent.verticalCenter
                        width: 26; height: 15; radius: 7.5
                        color: allDay.checked ? "#34c759" : allDay.palette.button
                        border.color: allDay.checked ? "transparent" : allDay.palette.mid
                        Rectangle {
                            x: allDay.checked ? parent.width - width - 2 : 2
                            anchors.verticalCenter: parent.verticalCenter
                            width: 11; height: 11; radius: 5.5
                            color: "white"
                            Behavior on x { NumberAnimation { duration: 120 } }
                        }
                    }
                    contentItem: Text {
                        leftPadding: allDay.indicator.width + allDay.spacing
                        verticalAlignment: Text.AlignVCenter
                        text: "All-day"
                        color: editorView.primary
                        font.family: "Geist"; font.pixelSize: 11
                    }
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
                            popoverBounds: editorView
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
            visible: editorView.editor.calendarIds().length > 0 && !editorView.readOnly
            width: parent.width; height: visible ? 34 : 0; radius: 12; color: editorView.card
            Text { x: 8; anchors.verticalCenter: parent.verticalCenter; text: "Calendar"; color: "gray"; font.family: "Geist"; font.pixelSize: 11 }
            ComboBox {
                id: calendarBox
                objectName: "calendarBox"
                anchors.right: parent.right; anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                height: 24; width: Math.min(180, Math.max(110, implicitContentWidth + 36))
                font.family: "Geist"; font.pixelSize: 11
                model: editorView.editor.calendarTitles()
                currentIndex: editorView.editor.calendarIds().indexOf(editorView.editor.calendarID)
                onActivated: index => editorView.editor.calendarID = editorView.editor.calendarIds()[index]
                background: Rectangle {
                    radius: 6
                    color: calendarBox.palette.button
                    border.color: calendarBox.visualFocus ? calendarBox.palette.highlight : "transparent"
                }
                contentItem: Text {
                    leftPadding: 8
                    rightPadding: 22
                    verticalAlignment: Text.AlignVCenter
                    text: calendarBox.displayText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: calendarBox.font
                    color: calendarBox.palette.buttonText
                }
                indicator: Symbol {
                    x: calendarBox.width - width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.down"; size: 8
                    color: calendarBox.palette.buttonText
                }
            }
        }

        Rectangle {
            width: parent.width; height: placeColumn.implicitHeight + 16; radius: 12; color: editorView.card
            Column {
                id: placeColumn
                x: 8; y: 8; width: parent.width - 16
                spacing: 6
                Field {
                    objectName: "locationField"
                    width: parent.width
                    placeholderText: "Add location"
                    text: editorView.editor.location
                    onTextEdited: editorView.editor.location = text
                }
                Rectangle { width: parent.width; height: 1; color: editorView.primary; opacity: 0.4 * 0.15 }
                // Notes grow from one line to four, then scroll.
                ScrollView {
                    id: notesScroll
                    width: parent.width
                    height: Math.min(notesArea.implicitHeight, 4 * notesMetrics.height + notesArea.topPadding + notesArea.bottomPadding)
                    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                    TextArea {
                        id: notesArea
                        objectName: "notesField"
                        placeholderText: "Add notes"
                        placeholderTextColor: editorView.secondary
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        font.family: "Geist"; font.pixelSize: 11
                        color: editorView.primary
                        background: Item {}
                        leftPadding: 0; rightPadding: 0; topPadding: 4; bottomPadding: 4
                        text: editorView.editor.notes
                        onTextChanged: if (text !== editorView.editor.notes) editorView.editor.notes = text
                    }
                }
                FontMetrics { id: notesMetrics; font: notesArea.font }
            }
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

        // Delete: for an event that can be changed; it waits while a save runs.
        Rectangle {
            objectName: "deleteButton"
            visible: editorView.editor.hasDelete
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
}
