import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Notes

// The notes tab: the header with the count chip, the new-note button and the menu; the
// sidebar with the search field and the notes; the editor over the writing figures. State
// and rules live in NotesPageModel; this file lays out and draws.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    property NotesPageModel model: ownModel

    readonly property real bodyHeight: 252
    // Its height is the header's and the body's, whatever the body shows: the panel is fitted
    // to this page itself, never to a second copy built to be measured.
    readonly property bool measuresInPlace: true
    readonly property real sidebarWidth: 186

    implicitWidth: 568
    implicitHeight: column.implicitHeight + 6

    NotesPageModel { id: ownModel }

    Component.onCompleted: if (!isDuvivMeasuring) page.model.appear()
    Component.onDestruction: if (!isDuvivMeasuring) page.model.disappear()

    Connections {
        target: page.model
        function onFocusRequested(field) {
            if (page.isDuvivMeasuring)
                return
            if (field === "search")
                searchField.forceActiveFocus()
            else if (field === "title")
                editorPane.titleField.forceActiveFocus()
            else if (field === "body")
                editorPane.bodyField.forceActiveFocus()
            else
                page.forceActiveFocus()
        }
        function onScrollToNote(id) { list.scrollTo(id) }
    }

    Shortcut {
        sequences: [StandardKey.New]
        enabled: !page.isDuvivMeasuring
        onActivated: page.model.startNewNote()
    }

    Column {
        id: column
        x: 4
        width: parent.width - 8
        spacing: 8

        ProtoHeader {
            width: parent.width
            view: "notes"
            darkMode: page.darkMode
            trailing: Component {
                Row {
                    spacing: 6
                    // Count chip.
                    Rectangle {
                        objectName: "countChip"
                        anchors.verticalCenter: parent.verticalCenter
                        height: 20
                        width: chipRow.implicitWidth + 16
                        radius: 10
                        color: PanelPalette.tertiaryFill
                        Behavior on width { NumberAnimation { duration: Spring.durationMs(0.5, 0.85); easing: Spring.easing(0.5, 0.85) } }
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 5
                            Item {
                                width: 8; height: 8
                                anchors.verticalCenter: parent.verticalCenter
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: 5; height: 5; radius: 2.5
                                    color: NotesColors.named("orange", PanelPalette.dark)
                                    scale: page.model.isSaving ? 1 : 0.00001
                                    opacity: page.model.isSaving ? 1 : 0
                                    Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.5, 0.85); easing: Spring.easing(0.5, 0.85) } }
                                    Behavior on opacity { NumberAnimation { duration: 150 } }
                                }
                                Symbol {
                                    anchors.centerIn: parent
                                    name: "checkmark"; size: 7; color: NotesColors.named("green", PanelPalette.dark)
                                    scale: page.model.isSaving ? 0.00001 : 1
                                    opacity: page.model.isSaving ? 0 : 1
                                    Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.5, 0.85); easing: Spring.easing(0.5, 0.85) } }
                                    Behavior on opacity { NumberAnimation { duration: 150 } }
                                }
                            }
                            NumericText {
                                objectName: "countText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.model.countText
                                color: NotesColors.named("gray", PanelPalette.dark)
                                font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                            }
                        }
                    }
                    // New note.
                    HomeTileButtonStyle {
                        id: addButton
                        objectName: "newNoteButton"
                        anchors.verticalCenter: parent.verticalCenter
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: "New note"
                        contentItem: Rectangle {
                            implicitWidth: 20; implicitHeight: 20; radius: 10
                            color: NotesColors.named("yellow", PanelPalette.dark)
                            Symbol {
                                anchors.centerIn: parent
                                name: "plus"; size: 10; color: "black"
                                rotation: addButton.hovered ? 90 : 0
                                Behavior on rotation { NumberAnimation { duration: Spring.durationMs(0.3, 0.6); easing: Spring.easing(0.3, 0.6) } }
                            }
                        }
                        onClicked: page.model.startNewNote()
                    }
                    // More.
                    HomeTileButtonStyle {
                        objectName: "moreButton"
                        anchors.verticalCenter: parent.verticalCenter
                        contentItem: Rectangle {
                            implicitWidth: 20; implicitHeight: 20; radius: 10
                            color: PanelPalette.tertiaryFill
                            Symbol { anchors.centerIn: parent; name: "ellipsis"; color: PanelPalette.primary; size: 10 }
                        }
                        onClicked: moreMenu.popup()
                        Menu {
                            id: moreMenu
                            MenuItem { text: "New Note"; onTriggered: page.model.startNewNote() }
                            MenuSeparator {}
                            MenuItem {
                                text: page.model.pinMenuTitle
                                enabled: page.model.hasSelection
                                onTriggered: page.model.togglePinSelected()
                            }
                            MenuItem {
                                text: "Copy Note"
                                enabled: page.model.canCopy
                                onTriggered: page.model.copySelected()
                            }
                            MenuSeparator {}
                            MenuItem {
                                text: "Delete Note"
                                enabled: page.model.hasSelection
                                onTriggered: page.model.deleteSelected()
                            }
                        }
                    }
                }
            }
        }

        // Body row.
        Row {
            width: parent.width
            height: page.bodyHeight
            spacing: 10

            // Sidebar.
            Column {
                id: sidebar
                width: page.sidebarWidth
                height: parent.height
                spacing: 6
                opacity: page.model.appeared ? 1 : 0
                transform: Translate {
                    x: page.model.appeared ? 0 : -8
                    Behavior on x { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }
                }
                Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }

                // Search field.
                Rectangle {
                    width: parent.width
                    height: 26
                    radius: 13
                    color: PanelPalette.faded(PanelPalette.primary, 0.07)
                    border.width: 0.5
                    border.color: page.model.focusField === "search" ? PanelPalette.faded(NotesColors.named("yellow", PanelPalette.dark), 0.6) : PanelPalette.faded(PanelPalette.primary, 0.06)
                    Row {
                        x: 9
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "magnifyingglass"; size: 10
                            color: PanelPalette.faded(PanelPalette.primary, 0.45)
                        }
                        TextInput {
                            id: searchField
                            objectName: "searchField"
                            anchors.verticalCenter: parent.verticalCenter
                            width: page.sidebarWidth - 18 - 15 - (clearButton.visible ? 15 : 0)
                            clip: true
                            text: page.model.query
                            onTextEdited: page.model.query = text
                            color: PanelPalette.primary
                            selectionColor: PanelPalette.faded(PanelPalette.primary, 0.3)
                            font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 11
                            onActiveFocusChanged: {
                                if (activeFocus)
                                    page.model.focusField = "search"
                                else if (page.model.focusField === "search")
                                    page.model.focusField = ""
                            }
                            Keys.onPressed: (event) => { event.accepted = page.model.handleSearchKey(event.key) }
                            Text {
                                anchors.fill: parent
                                visible: searchField.text.length === 0
                                text: "Search notes"
                                color: PanelPalette.faded(PanelPalette.primary, 0.35)
                                font: searchField.font
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                        Symbol {
                            id: clearButton
                            anchors.verticalCenter: parent.verticalCenter
                            visible: page.model.query.length > 0
                            name: "xmark.circle.fill"; size: 10
                            color: PanelPalette.faded(PanelPalette.primary, 0.4)
                            TapHandler { onTapped: page.model.query = "" }
                        }
                    }
                }

                // List area.
                Item {
                    width: parent.width
                    height: parent.height - 26 - 6

                    ListView {
                        id: list
                        objectName: "notesList"
                        anchors.fill: parent
                        visible: !page.model.listEmpty
                        clip: true
                        spacing: 3
                        topMargin: 1
                        bottomMargin: 1 + (page.model.hasDeleted ? 34 : 0)
                        boundsBehavior: Flickable.StopAtBounds
                        model: page.model.rows
                        currentIndex: page.model.rows.indexOf(page.model.selectedID)
                        highlightFollowsCurrentItem: true
                        highlightMoveDuration: Spring.durationMs(0.35, 0.85)
                        highlightResizeDuration: Spring.durationMs(0.35, 0.85)
                        highlight: Rectangle { radius: 10; color: NotesColors.named("yellow", PanelPalette.dark); antialiasing: true }
                        delegate: NoteRow {
                            required property var row
                            required property string noteId
                            width: list.width
                            note: row
                            onSelect: page.model.selectNote(noteId)
                            onPin: page.model.pinNote(noteId)
                            onRemove: page.model.deleteNote(noteId)
                            onCopy: page.model.copyNote(noteId)
                        }
                        add: Transition {
                            NumberAnimation { properties: "opacity"; from: 0; to: 1; duration: 200 }
                        }
                        remove: Transition {
                            NumberAnimation { properties: "opacity"; to: 0; duration: 180 }
                            NumberAnimation { properties: "scale"; to: 0.9; duration: 180 }
                        }
                        displaced: Transition {
                            NumberAnimation { properties: "y"; duration: Spring.durationMs(0.4, 0.85); easing: Spring.easing(0.4, 0.85) }
                        }
                        function scrollTo(id) {
                            const index = page.model.rows.indexOf(id)
                            if (index >= 0)
                                positionViewAtIndex(index, ListView.Contain)
                        }
                    }
                    // The lowest rows fade out.
                    Rectangle {
                        anchors.bottom: list.bottom
                        width: list.width; height: list.height * 0.1
                        visible: list.visible
                        gradient: Gradient {
                            GradientStop { position: 0; color: "transparent" }
                            GradientStop { position: 1; color: PanelPalette.panelBackground }
                        }
                    }

                    // Empty list.
                    Item {
                        objectName: "emptyList"
                        anchors.fill: parent
                        visible: page.model.listEmpty
                        Loader {
                            anchors.fill: parent
                            active: parent.visible && !page.isDuvivMeasuring
                            sourceComponent: DashedOutline { radius: 14; color: PanelPalette.faded(PanelPalette.primary, 0.12) }
                        }
                        Column {
                            anchors.centerIn: parent
                            spacing: 4
                            Symbol {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: page.model.emptyList.symbol; size: 15; color: NotesColors.named("yellow", PanelPalette.dark)
                            }
                            Text {
                                objectName: "emptyListHeading"
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: page.model.emptyList.heading
                                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 11
                                color: PanelPalette.primary
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: page.model.emptyList.hint
                                font.family: "Geist"; font.pixelSize: 9
                                color: NotesColors.named("gray", PanelPalette.dark)
                            }
                        }
                    }

                    // Deleted toast.
                    Rectangle {
                        id: toast
                        objectName: "deletedToast"
                        readonly property bool shown: page.model.hasDeleted
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: parent.width
                        height: 28
                        radius: 14
                        // Rises from under the lower edge when shown; hidden, it follows the
                        // edge without a motion of its own.
                        property real rise: shown ? 1 : 0
                        Behavior on rise { NumberAnimation { duration: Spring.durationMs(0.4, 0.85); easing: Spring.easing(0.4, 0.85) } }
                        y: parent.height + 8 - rise * (height + 8)
                        opacity: shown ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { NumberAnimation { duration: 180 } }
                        color: PanelPalette.primary
                        // Black at 0.25, blurred 8, lowered 3.
                        NotesShadow {
                            z: -1
                            x: -margin
                            y: 3 - margin
                            width: toast.width + 2 * margin
                            height: toast.height + 2 * margin
                            cornerRadius: toast.radius
                            blurRadius: 8
                            color: Qt.rgba(0, 0, 0, 0.25)
                        }
                        Row {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Symbol { anchors.verticalCenter: parent.verticalCenter; name: "trash"; size: 9; color: PanelPalette.windowBackground }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Deleted"
                                font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10
                                color: PanelPalette.windowBackground
                            }
                        }
                        HomeTileButtonStyle {
                            objectName: "undoButton"
                            anchors.right: parent.right
                            anchors.rightMargin: 4
                            anchors.verticalCenter: parent.verticalCenter
                            contentItem: Rectangle {
                                implicitWidth: undoText.implicitWidth + 16; implicitHeight: 20; radius: 10
                                color: PanelPalette.windowBackground
                                Text {
                                    id: undoText
                                    anchors.centerIn: parent
                                    text: "Undo"
                                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 10
                                    color: PanelPalette.primary
                                }
                            }
                            onClicked: page.model.restoreDeleted()
                        }
                    }
                }
            }

            // Editor column.
            Column {
                width: parent.width - page.sidebarWidth - 10
                height: parent.height
                spacing: 8
                opacity: page.model.appeared ? 1 : 0
                transform: Translate {
                    y: page.model.appeared ? 0 : 10
                    Behavior on y { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }
                }
                Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }

                NoteEditorPane {
                    id: editorPane
                    width: parent.width
                    height: parent.height - 50 - 8
                    model: page.model
                }
                NotesStatsStrip {
                    width: parent.width
                    model: page.model
                }
            }
        }
    }
}
