import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Calendar
import Tindral.Tasks

// Today's tasks for the home page: the header with the date, the undo button and the two
// tabs, the chosen tab's rows (three shown, then the list scrolls), the inline editor slot,
// the add-a-task row, or the access prompt without reminders access. Place it with a width;
// its height is its own. `showSurface` draws the card's own rounded background (turn it off
// where the page draws one).
Item {
    id: root

    property bool showSurface: true
    property color primary: "white"
    readonly property color gray: "#8e8e93"
    readonly property TasksCardModel model: card

    implicitHeight: column.implicitHeight + 16
    implicitWidth: 320

    TasksCardModel {
        id: card
        active: root.visible
    }
    // Each time it comes into view: a card made while its page is hidden reads when shown.
    Component.onCompleted: if (root.visible) card.appear()
    onVisibleChanged: if (root.visible) card.appear()

    // Opens a task's menu at the card's top left (the rows open it where they are).
    function openMenuFor(taskID) { taskMenu.openFor(taskID, root, 40, 30) }
    function closeMenu() { if (taskMenu.current) taskMenu.current.close() }

    Rectangle {
        visible: root.showSurface
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(0.46, 0.46, 0.5, surfaceHover.hovered ? 0.8 * 0.24 : 0.55 * 0.24)
        border.color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.1)
        border.width: 0.5
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
        HoverHandler { id: surfaceHover }
    }

    Column {
        id: column
        x: 8
        y: 8
        width: root.width - 16
        spacing: 6

        // ---- header ----
        Row {
            id: header
            width: parent.width
            height: 20
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Today's tasks"
                color: root.primary
                font.family: "Geist"
                font.weight: Font.DemiBold
                font.pixelSize: 11
            }
            Text {
                id: dateLabel
                anchors.verticalCenter: parent.verticalCenter
                text: card.dateText
                textFormat: Text.PlainText
                color: root.gray
                font.family: "Geist"
                font.pixelSize: 10
            }
            Item {
                width: Math.max(4, header.width - x - undoButton.width - tabs.width - 2 * header.spacing)
                height: 1
            }
            Item {
                id: undoButton
                anchors.verticalCenter: parent.verticalCenter
                visible: card.hasPendingUndo
                opacity: card.hasPendingUndo ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                width: visible ? undoRow.implicitWidth : 0
                height: 20
                ToolTip.visible: undoHover.hovered
                ToolTip.text: card.undoHelp
                Row {
                    id: undoRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    Symbol { anchors.verticalCenter: parent.verticalCenter; name: "arrow.uturn.backward"; color: root.gray; size: 10 }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Undo"
                        color: root.gray
                        font.family: "Geist"
                        font.weight: Font.Medium
                        font.pixelSize: 10
                    }
                }
                HoverHandler { id: undoHover }
                TapHandler { onTapped: card.undo() }
            }
            Row {
                id: tabs
                visible: card.hasAccess
                width: visible ? implicitWidth : 0
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Repeater {
                    model: [ { tab: "todo", title: "To do", count: card.todoCount },
                             { tab: "completed", title: "Done", count: card.completedCount } ]
                    delegate: Item {
                        required property var modelData
                        readonly property bool current: card.tab === modelData.tab
                        width: tabLabel.implicitWidth + 16
                        height: 20
                        Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, parent.current ? 0.12 : 0)
                        }
                        Row {
                            id: tabLabel
                            anchors.centerIn: parent
                            spacing: 4
                            Text {
                                text: modelData.title
                                color: current ? root.primary : root.gray
                                font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10
                            }
                            Text {
                                text: String(modelData.count)
                                color: current ? root.primary : root.gray
                                font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10
                            }
                        }
                        TapHandler { onTapped: card.selectTab(modelData.tab) }
                    }
                }
            }
        }

        // ---- access prompt (made only without access) ----
        Loader {
            active: !card.hasAccess
            visible: active
            width: parent.width
            sourceComponent: Row {
                height: 24
                spacing: 8
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "checklist"; color: root.gray; size: 12 }
                Text {
                    id: accessText
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.accessText
                    color: root.gray
                    font.family: "Geist"; font.pixelSize: 11
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, parent.width - 12 - accessButton.width - 3 * parent.spacing)
                }
                Item { width: Math.max(4, parent.width - 12 - accessText.width - accessButton.width - 3 * parent.spacing); height: 1 }
                Capsule {
                    id: accessButton
                    anchors.verticalCenter: parent.verticalCenter
                    title: card.accessButtonTitle
                    fill: 0.12
                    horizontalPadding: 10
                    onClicked: card.accessButtonTapped()
                }
            }
        }

        // ---- list ----
        Text {
            visible: card.hasAccess && card.visibleCount === 0
            width: parent.width
            height: 24
            leftPadding: 6
            verticalAlignment: Text.AlignVCenter
            text: card.emptyText
            color: root.gray
            font.family: "Geist"; font.pixelSize: 11
        }
        // Only the rows in view are made, however long the list (no rows kept ready beyond
        // them: the card opens with the panel, and one more row costs its opening a share).
        ListView {
            id: list
            objectName: "taskList"
            visible: card.hasAccess && card.visibleCount > 0
            width: parent.width
            height: card.listHeight
            clip: true
            interactive: card.scrolls
            boundsBehavior: Flickable.StopAtBounds
            spacing: 4
            cacheBuffer: 0
            model: card.rowModel
            // The scroll bar shows only under the pointer or while the list moves: it is made
            // the first time the pointer comes over the list, and kept.
            HoverHandler {
                onHoveredChanged: {
                    card.setListHovered(hovered)
                    if (hovered && !list.ScrollBar.vertical)
                        list.ScrollBar.vertical = scrollBarComponent.createObject(list)
                }
            }
            Component {
                id: scrollBarComponent
                ScrollBar { policy: card.scrolls ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
            }
            delegate: Column {
                id: rowItem
                required property var task
                width: ListView.view.width
                spacing: 4
                TaskRow {
                    width: parent.width
                    card: root.model
                    task: rowItem.task
                    primary: root.primary
                    onMenuRequested: (anchor, x, y) => taskMenu.openFor(rowItem.task.id, anchor, x, y)
                }
                Loader {
                    active: rowItem.task.editorBelow === true
                    visible: active
                    width: parent.width
                    height: active ? 30 : 0
                    sourceComponent: editorSlot
                }
            }
        }

        // ---- add a task ----
        Item {
            visible: card.hasAccess && card.tab === "todo"
            width: parent.width
            height: 22
            Row {
                x: 6
                width: parent.width - 12
                height: parent.height
                spacing: 8
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "plus"; color: root.gray; size: 11 }
                // A plain line of input with its placeholder (lighter to make than a field
                // control, and drawn the same with no background and no padding).
                TextInput {
                    id: addField
                    objectName: "addTaskField"
                    property string placeholderText: "Add a task…"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 19 - parent.spacing
                    height: 20
                    verticalAlignment: TextInput.AlignVCenter
                    clip: true
                    selectByMouse: true
                    color: root.primary
                    selectionColor: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.3)
                    font.family: "Geist"; font.pixelSize: 11
                    text: card.newTitle
                    onTextEdited: card.newTitle = text
                    onAccepted: card.submitNewTask()
                    Keys.onEscapePressed: (event) => {
                        event.accepted = true
                        card.cancelNewTask()
                        addField.focus = false
                    }
                    Text {
                        visible: addField.text.length === 0 && !addField.preeditText
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        text: addField.placeholderText
                        color: root.gray
                        font: addField.font
                    }
                }
            }
            TapHandler {
                onTapped: {
                    card.holdDuvivOpen()
                    addField.forceActiveFocus()
                }
            }
        }
    }

    // ---- the inline editor ----
    Component {
        id: editorSlot
        Item {
            Rectangle {
                x: 0; y: 1
                width: parent.width
                height: 28
                radius: 7
                color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.06)
                Row {
                    x: 6
                    width: parent.width - 12
                    height: parent.height
                    spacing: 6
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: card.editorKind === "reminder" ? "bell" : "timer"
                        color: root.gray
                        size: 10
                    }
                    DateTimeField {
                        id: dateField
                        objectName: "reminderDateField"
                        visible: card.editorKind === "reminder"
                        anchors.verticalCenter: parent.verticalCenter
                        width: visible ? implicitWidth : 0
                        fontSize: 10
                        darkMode: root.primary.r > 0.5
                        value: card.customDate
                        // Times from the moment the slot is drawn on.
                        minimum: card.now()
                        onEdited: value => card.customDate = value
                    }
                    Row {
                        visible: card.editorKind === "timeLimit"
                        width: visible ? implicitWidth : 0
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Capsule { title: "−"; fill: 0.06; horizontalPadding: 6; onClicked: card.stepMinutes(-1) }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.customMinutesText
                            color: root.primary
                            font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10
                        }
                        Capsule { title: "+"; fill: 0.06; horizontalPadding: 6; onClicked: card.stepMinutes(1) }
                    }
                    Item {
                        width: Math.max(4, parent.width - x - setButton.width - cancelButton.width - 2 * parent.spacing)
                        height: 1
                    }
                    Capsule {
                        id: setButton
                        title: "Set"
                        fill: 0.14
                        onClicked: {
                            card.closeEditor(true)
                        }
                    }
                    Capsule {
                        id: cancelButton
                        title: "Cancel"
                        fill: 0.06
                        onClicked: card.closeEditor(false)
                    }
                }
            }
        }
    }

    // ---- the task menu, shared by "More" and the context menu ----
    QtObject {
        id: taskMenu
        property Menu current: null

        function fill(menu, entries, taskID) {
            for (let i = 0; i < entries.length; ++i) {
                const e = entries[i]
                if (e.type === "divider") {
                    menu.addItem(separatorComponent.createObject(menu))
                } else if (e.type === "menu") {
                    const sub = submenuComponent.createObject(menu, { title: e.title })
                    fill(sub, e.items, taskID)
                    menu.addMenu(sub)
                } else {
                    menu.addItem(itemComponent.createObject(menu, {
                        text: e.title, command: e.action, value: e.value, destructive: e.destructive, taskID: taskID, symbol: e.symbol || ""
                    }))
                }
            }
        }
        function openFor(id, anchor, x, y) {
            if (current)
                current.close()
            const menu = menuComponent.createObject(root)
            fill(menu, card.taskMenuItems(id), id)
            current = menu
            menu.popup(anchor, x, y)
        }
    }
    Component {
        id: menuComponent
        Menu {
            onClosed: Qt.callLater(destroy)
        }
    }
    Component {
        id: itemComponent
        MenuItem {
            property string command
            property string value
            property bool destructive: false
            property string taskID
            property string symbol
            icon.source: symbol.length > 0 ? "image://symbol/" + encodeURIComponent(symbol) + "/" + (destructive ? "ff453a" : "8e8e93") : ""
            icon.width: 12
            icon.height: 12
            onTriggered: card.perform(command, taskID, value)
        }
    }
    Component { id: separatorComponent; MenuSeparator {} }
    Component { id: submenuComponent; Menu {} }

    component Capsule: Item {
        id: capsule
        property string title
        property real fill: 0.12
        property real horizontalPadding: 8
        signal clicked()
        width: label.implicitWidth + 2 * horizontalPadding
        height: 20
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        Accessible.role: Accessible.Button
        Accessible.name: title
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, capsule.fill)
        }
        Text {
            id: label
            anchors.centerIn: parent
            text: capsule.title
            color: root.primary
            font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10
        }
        TapHandler { onTapped: capsule.clicked() }
    }
}
