import QtQuick
import QtQuick.Controls
import Tindral.Shell
import Tindral.Tasks

// One task of the tasks card: the checkbox (a focus ring while the task has a session), the
// title or its rename field, the small labels, and the trailing controls.
Item {
    id: row

    property TasksCardModel card: null
    // A row of TasksCardModel.visibleTasks.
    property var task: ({ id: "", title: "", isCompleted: false, isOverdue: false, focusing: false, paused: false,
                          expired: false, urgent: false, progress: 0, timerText: "", timeLimitText: "",
                          reminderText: "", checkboxHelp: "", editorBelow: false })
    property color primary: "white"
    readonly property color gray: "#8e8e93"
    readonly property bool renaming: card !== null && card.renamingID === task.id && task.id !== ""

    // Asks the card to open the task's menu at a point of this row.
    signal menuRequested(Item anchor, real x, real y)

    implicitHeight: 24

    Rectangle {
        anchors.fill: parent
        radius: 6
        visible: row.task.focusing
        color: TaskFocusStyle.rowBackground(row.task.expired, row.task.urgent)
        Behavior on color { ColorAnimation { duration: 400; easing.type: Easing.InOutQuad } }
    }
    Rectangle {
        visible: !row.task.focusing
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.5
        color: Qt.rgba(row.primary.r, row.primary.g, row.primary.b, 0.06)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => row.menuRequested(row, point.position.x, point.position.y)
    }

    Row {
        id: line
        x: 6
        width: parent.width - 12
        height: parent.height
        spacing: 8

        // Checkbox or focus ring.
        Item {
            id: checkbox
            width: 15
            height: 15
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: checkHover.hovered
            ToolTip.text: row.task.checkboxHelp
            ToolTip.delay: 600
            // The ring, made only while the task has a session.
            Loader {
                anchors.fill: parent
                active: row.task.focusing === true
                visible: active
                sourceComponent: TaskFocusRing {
                    progress: row.task.progress
                    expired: row.task.expired
                    paused: row.task.paused
                    urgent: row.task.urgent
                    lineWidth: 2.5
                    primary: row.primary
                }
            }
            Symbol {
                anchors.centerIn: parent
                visible: !row.task.focusing
                name: row.task.isCompleted ? "checkmark.circle.fill" : "circle"
                color: row.task.isCompleted ? row.primary : row.gray
                size: 13
            }
            HoverHandler { id: checkHover }
            TapHandler { onTapped: row.card.toggleComplete(row.task.id) }
        }

        // Title, or its field while renaming.
        Item {
            id: titleBox
            width: Math.max(20, line.width - checkbox.width - labels.width - trailing.width - 3 * line.spacing)
            height: parent.height
            Text {
                visible: !row.renaming
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: row.task.title
                textFormat: Text.PlainText
                color: row.task.isCompleted ? row.gray : row.primary
                font.family: "Geist"
                font.pixelSize: 11
                font.strikeout: row.task.isCompleted
                maximumLineCount: 1
                elide: Text.ElideRight
                TapHandler {
                    onDoubleTapped: row.card.beginRename(row.task.id)
                }
            }
            // The rename field, made only while this row is renamed.
            Loader {
                active: row.renaming
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 20
                sourceComponent: TextField {
                    id: renameField
                    padding: 0
                    leftPadding: 0
                    background: null
                    placeholderText: "Task"
                    text: row.card ? row.card.renameText : ""
                    color: row.primary
                    font.family: "Geist"
                    font.pixelSize: 11
                    onTextEdited: row.card.renameText = text
                    onAccepted: row.card.commitRename()
                    onActiveFocusChanged: if (!activeFocus && row.renaming) row.card.renameFocusLost()
                    Keys.onEscapePressed: (event) => {
                        event.accepted = true
                        row.card.cancelRename()
                        renameField.focus = false
                    }
                    Connections {
                        target: row.card
                        function onRenameFocusRequested() {
                            if (row.renaming)
                                renameField.forceActiveFocus()
                        }
                    }
                }
            }
        }

        // Small labels.
        Row {
            id: labels
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Repeater {
                // Only the labels shown are made.
                model: [
                    { shown: row.task.isOverdue, text: "Overdue", symbol: "", color: "#ff9f0a" },
                    { shown: row.task.timeLimitText.length > 0, text: row.task.timeLimitText, symbol: "timer", color: row.gray },
                    { shown: row.task.reminderText.length > 0, text: row.task.reminderText, symbol: "bell", color: row.gray }
                ].filter(label => label.shown)
                delegate: Row {
                    required property var modelData
                    spacing: 2
                    Symbol {
                        visible: modelData.symbol.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        name: modelData.symbol
                        color: modelData.color
                        size: 9
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.text
                        textFormat: Text.PlainText
                        color: modelData.color
                        font.family: "Geist"
                        font.weight: Font.Medium
                        font.pixelSize: 9
                    }
                }
            }
        }

        // Trailing controls.
        Row {
            id: trailing
            visible: !row.renaming
            width: visible ? implicitWidth : 0
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Loader {
                active: !row.task.isCompleted && row.task.focusing === true
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: MonospacedDigits {
                    rightPadding: 2
                    text: row.task.timerText
                    color: row.task.urgent ? "#ff453a" : row.gray
                    pixelSize: 10
                    weight: Font.Medium
                }
            }
            Repeater {
                model: row.task.isCompleted ? []
                     : row.task.focusing
                       ? [ row.task.expired ? { symbol: "plus", help: "5 more minutes", action: "extend" }
                                            : row.task.paused ? { symbol: "play.fill", help: "Resume focus", action: "resume" }
                                                              : { symbol: "pause.fill", help: "Pause focus", action: "pause" },
                           { symbol: "xmark", help: "Stop focus", action: "stopFocus" } ]
                       : [ { symbol: "play.fill", help: "Focus", action: "focus" },
                           { symbol: "square.and.pencil", help: "Rename", action: "rename" } ]
                delegate: IconButton {
                    required property var modelData
                    symbol: modelData.symbol
                    help: modelData.help
                    primary: row.primary
                    onClicked: row.card.perform(modelData.action, row.task.id)
                }
            }
            IconButton {
                id: more
                symbol: "ellipsis"
                help: "More"
                size: 11
                primary: row.primary
                onClicked: row.menuRequested(more, 0, more.height)
            }
            Repeater {
                model: row.task.isCompleted || !row.card ? [] : row.card.handoffTargets
                delegate: AgentHandoffButton {
                    required property var modelData
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    name: modelData.name
                    symbol: modelData.symbol
                    primary: row.primary
                    onClicked: {
                        row.card.holdDuvivOpen()
                        row.card.handOff(modelData.raw, row.task.id)
                    }
                }
            }
        }
    }

    component IconButton: Item {
        id: iconButton
        property string symbol
        property string help
        property real size: 10
        property color primary: "white"
        signal clicked()
        width: 20
        height: 20
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        Accessible.role: Accessible.Button
        Accessible.name: help
        ToolTip.visible: iconHover.hovered
        ToolTip.text: help
        ToolTip.delay: 600
        Symbol {
            anchors.centerIn: parent
            name: iconButton.symbol
            color: iconButton.primary
            size: iconButton.size
        }
        HoverHandler { id: iconHover }
        TapHandler { onTapped: iconButton.clicked() }
    }
}
