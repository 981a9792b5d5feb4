import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Notes

// The selected note for editing: the time of its last edit, pin, copy and delete, a title
// field over the note's first line and a body over the rest. With no note selected, one
// large button that starts a note.
Item {
    id: pane

    property NotesPageModel model
    readonly property bool editing: model && model.hasSelection
    readonly property alias titleField: titleInput
    readonly property alias bodyField: bodyArea

    component ToolButton: HomeTileButtonStyle {
        id: tb
        property string symbol
        property bool active: false
        property color tint: NotesColors.named("orange", PanelPalette.dark)
        property string help
        ToolTip.visible: hovered && help.length > 0
        ToolTip.delay: 600
        ToolTip.text: help
        contentItem: Rectangle {
            implicitWidth: 22; implicitHeight: 22; radius: 11
            color: tb.active ? PanelPalette.faded(tb.tint, 0.18) : PanelPalette.faded(PanelPalette.primary, 0.06)
            opacity: tb.enabled ? 1 : 0.4
            // A new symbol replaces the old one by growing in with a fade.
            Item {
                id: face
                anchors.centerIn: parent
                width: glyph.width; height: glyph.height
                Symbol {
                    id: glyph
                    name: tb.symbol; size: 9
                    color: tb.active ? tb.tint : PanelPalette.faded(PanelPalette.primary, 0.55)
                }
            }
        }
        function bounce() { bounceAnimation.restart() }
        onSymbolChanged: replaceAnimation.restart()
        ParallelAnimation {
            id: replaceAnimation
            NumberAnimation { target: face; property: "scale"; from: 0.5; to: 1; duration: Spring.durationMs(0.3, 0.8); easing: Spring.easing(0.3, 0.8) }
            NumberAnimation { target: face; property: "opacity"; from: 0; to: 1; duration: 150 }
        }
        // One bounce: up to 1.3 and back on a lively spring.
        SequentialAnimation {
            id: bounceAnimation
            NumberAnimation { target: glyph; property: "scale"; to: 1.3; duration: 110; easing.type: Easing.OutQuad }
            NumberAnimation { target: glyph; property: "scale"; to: 1; duration: Spring.durationMs(0.35, 0.45); easing: Spring.easing(0.35, 0.45) }
        }
    }

    // Another note shown: a fresh editor (the body editor starts it unselected, at the top)
    // that scales in from 0.98 with a fade.
    readonly property string shownID: model ? model.selectedID : ""
    onShownIDChanged: {
        pinButton.follow()
        titleInput.deselect()
        if (shownID.length > 0)
            enterAnimation.restart()
    }
    ParallelAnimation {
        id: enterAnimation
        NumberAnimation { target: editor; property: "scale"; from: 0.98; to: 1; duration: Spring.durationMs(0.35, 0.85); easing: Spring.easing(0.35, 0.85) }
        NumberAnimation { target: editor; property: "opacity"; from: 0.4; to: 1; duration: 180 }
    }

    // The editor.
    Rectangle {
        id: editor
        objectName: "noteEditor"
        anchors.fill: parent
        visible: pane.editing
        radius: 14
        color: PanelPalette.faded(PanelPalette.primary, 0.045)
        border.width: 0.5
        border.color: pane.model && (pane.model.focusField === "title" || pane.model.focusField === "body")
                      ? PanelPalette.faded(NotesColors.named("yellow", PanelPalette.dark), 0.5) : PanelPalette.faded(PanelPalette.primary, 0.06)
        Behavior on border.color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }

        Column {
            x: 12; y: 10
            width: parent.width - 24
            height: parent.height - 20
            spacing: 6

            Item {
                width: parent.width
                height: 22
                NumericText {
                    objectName: "editedLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: pane.model ? pane.model.editedLabel : ""
                    font.family: "Geist"; font.pixelSize: 9
                    color: NotesColors.named("gray", PanelPalette.dark)
                }
                Row {
                    anchors.right: parent.right
                    spacing: 6
                    ToolButton {
                        id: pinButton
                        objectName: "pinButton"
                        // Bounces when the shown note's pin flips, not when another note is shown.
                        property string seenID: ""
                        property bool seenPinned: false
                        function follow() {
                            const id = pane.model ? pane.model.selectedID : ""
                            const pinned = pane.model ? pane.model.selectedPinned : false
                            if (id === seenID && pinned !== seenPinned && id.length > 0)
                                bounce()
                            seenID = id
                            seenPinned = pinned
                        }
                        onActiveChanged: follow()
                        Component.onCompleted: follow()
                        symbol: pane.model && pane.model.selectedPinned ? "pin.fill" : "pin"
                        active: pane.model && pane.model.selectedPinned
                        tint: NotesColors.named("orange", PanelPalette.dark)
                        help: active ? "Unpin" : "Pin"
                        onClicked: pane.model.togglePinSelected()
                    }
                    ToolButton {
                        objectName: "copyButton"
                        symbol: pane.model && pane.model.copied ? "checkmark" : "doc.on.doc"
                        active: pane.model && pane.model.copied
                        tint: NotesColors.named("green", PanelPalette.dark)
                        help: "Copy note"
                        enabled: pane.model && pane.model.canCopy
                        onClicked: pane.model.copySelected()
                    }
                    ToolButton {
                        objectName: "deleteButton"
                        symbol: "trash"
                        tint: NotesColors.named("red", PanelPalette.dark)
                        help: "Delete"
                        onClicked: pane.model.deleteSelected()
                    }
                }
            }

            TextInput {
                id: titleInput
                objectName: "titleField"
                width: parent.width
                clip: true
                text: pane.model ? pane.model.titleText : ""
                readOnly: !pane.model || !pane.model.titleEditable
                onTextEdited: pane.model.setTitle(text)
                Keys.onPressed: event => {
                    if (event.matches(StandardKey.Paste) && !pane.model.allowPaste(titleInput.selectionEnd - titleInput.selectionStart))
                        event.accepted = true
                }
                color: PanelPalette.primary
                selectionColor: PanelPalette.faded(PanelPalette.primary, 0.3)
                selectByMouse: true
                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 16
                onActiveFocusChanged: {
                    if (activeFocus)
                        pane.model.focusField = "title"
                    else if (pane.model && pane.model.focusField === "title")
                        pane.model.focusField = ""
                }
                Keys.onReturnPressed: pane.model.titleReturn()
                Keys.onEnterPressed: pane.model.titleReturn()
                Text {
                    anchors.fill: parent
                    visible: titleInput.text.length === 0
                    text: "Title"
                    color: PanelPalette.faded(PanelPalette.primary, 0.3)
                    font: titleInput.font
                }
            }

            Item {
                width: parent.width
                height: parent.height - 22 - 6 - titleInput.height - 6
                Text {
                    visible: pane.model && pane.model.bodyPlaceholderVisible
                    y: 6
                    text: "Start writing…"
                    font.family: "Geist"; font.pixelSize: 12
                    color: PanelPalette.faded(PanelPalette.primary, 0.3)
                }
                // Lays out only the lines in view: a note of megabytes stays live.
                NoteBodyEditor {
                    id: bodyArea
                    objectName: "bodyField"
                    // In the screen reader's tree, as the note's text.
                    Accessible.name: "Note"
                    anchors.fill: parent
                    // The scroll bar has its own strip at the right.
                    anchors.rightMargin: bodyScrollBar.width
                    clip: true
                    model: pane.model
                    topPadding: 6; bottomPadding: 6
                    readOnly: !pane.model || !pane.model.bodyEditable
                    Keys.onPressed: event => {
                        if (event.matches(StandardKey.Paste) && !pane.model.allowPaste(bodyArea.selectionEnd - bodyArea.selectionStart))
                            event.accepted = true
                    }
                    color: PanelPalette.faded(PanelPalette.primary, 0.85)
                    selectionColor: PanelPalette.faded(PanelPalette.primary, 0.3)
                    font.family: "Geist"; font.pixelSize: 12
                    onActiveFocusChanged: {
                        if (activeFocus)
                            pane.model.focusField = "body"
                        else if (pane.model && pane.model.focusField === "body")
                            pane.model.focusField = ""
                    }
                }
                // Where the view is in the note; dragged, it scrolls the body. It shows under
                // the pointer, as the lists' bars do.
                ScrollBar {
                    id: bodyScrollBar
                    objectName: "bodyScrollBar"
                    anchors.top: parent.top; anchors.bottom: parent.bottom; anchors.right: parent.right
                    orientation: Qt.Vertical
                    size: bodyArea.visibleFraction
                    position: bodyArea.scrollPosition
                    active: bodyArea.hovered || hovered || pressed
                    policy: bodyArea.visibleFraction < 1 ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
                    onPositionChanged: if (pressed) bodyArea.scrollToPosition(position)
                }
                // A refused edit, said where the writing is.
                Rectangle {
                    objectName: "noticeBand"
                    visible: pane.model !== null && pane.model.notice.length > 0
                    anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
                    height: noticeText.implicitHeight + 8
                    radius: 6
                    // Opaque: the note's lines do not show through the words.
                    color: PanelPalette.panelBackground
                    Rectangle {
                        anchors.fill: parent
                        radius: parent.radius
                        color: PanelPalette.faded(NotesColors.named("red", PanelPalette.dark), 0.22)
                    }
                    Text {
                        id: noticeText
                        objectName: "noticeText"
                        anchors.fill: parent; anchors.margins: 4
                        text: pane.model ? pane.model.notice : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: "Geist"; font.pixelSize: 10
                        color: PanelPalette.primary
                    }
                }
            }
        }
    }

    // No note selected: the whole pane starts one.
    HomeTileButtonStyle {
        id: emptyEditor
        objectName: "emptyEditor"
        anchors.fill: parent
        visible: !pane.editing
        onClicked: pane.model.startNewNote()
        contentItem: Item {
            Loader {
                anchors.fill: parent
                active: emptyEditor.visible
                sourceComponent: DashedOutline { radius: 14; color: PanelPalette.faded(PanelPalette.primary, 0.14) }
            }
            Column {
                anchors.centerIn: parent
                spacing: 6
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 44; height: 44; radius: 22
                    color: PanelPalette.faded(NotesColors.named("yellow", PanelPalette.dark), 0.15)
                    Symbol { anchors.centerIn: parent; name: "square.and.pencil"; size: 17; color: NotesColors.named("yellow", PanelPalette.dark) }
                }
                Text {
                    objectName: "emptyEditorHeading"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: pane.model ? pane.model.emptyEditorHeading : ""
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 12
                    color: PanelPalette.primary
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 4
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "New note"
                        font.family: "Geist"; font.pixelSize: 10
                        color: NotesColors.named("gray", PanelPalette.dark)
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: keyCap.implicitWidth + 10; height: 16; radius: 4
                        color: PanelPalette.faded(PanelPalette.primary, 0.08)
                        Text {
                            id: keyCap
                            anchors.centerIn: parent
                            text: pane.model ? pane.model.newNoteKey : ""
                            font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 9
                            color: NotesColors.named("gray", PanelPalette.dark)
                        }
                    }
                }
            }
        }
    }
}
