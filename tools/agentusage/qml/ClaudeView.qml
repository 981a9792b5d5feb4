import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Home
import Tindral.AgentUsage

// The coding-agent usage page: header with the live chips, refresh and menu over a body that
// the store's access picks (skeleton, an empty state, or the dashboard). State and rules live
// in ClaudePageModel; this file lays out and draws.
Item {
    id: page

    property bool appeared: false
    property bool copied: pm.copied
    property real bodyHeight: 252
    property bool darkMode: true
    readonly property color accent: Qt.rgba(0.851, 0.467, 0.341, 1)
    readonly property color green: Qt.rgba(0.30, 0.78, 0.45, 1)
    readonly property color red: Qt.rgba(0.94, 0.33, 0.31, 1)
    readonly property color primary: PanelPalette.primary

    implicitWidth: 620
    implicitHeight: header.height + 8 + page.bodyHeight + 6

    ClaudePageModel { id: pm }
    Component.onCompleted: { pm.appear(); page.appeared = true }
    Component.onDestruction: pm.disappear()

    Column {
        x: 4
        width: parent.width - 8
        spacing: 8

        ProtoHeader {
            id: header
            view: "claude"
            darkMode: page.darkMode
            width: parent.width
            trailing: Component {
                Row {
                    spacing: 6
                    height: 20
                    ClaudeChip {
                        visible: pm.copied
                        symbol: "checkmark"
                        text: "Summary copied"
                    }
                    ClaudeChip {
                        objectName: "liveChip"
                        visible: !pm.copied
                        pulse: pm.isLive
                        text: pm.chipText
                    }
                    ClaudeChip {
                        visible: pm.streakText.length > 0
                        symbol: "flame.fill"
                        symbolColor: page.accent
                        text: pm.streakText
                        HoverHandler { id: streakHover }
                        ClaudeToolTip { visible: streakHover.hovered; text: pm.streakTooltip }
                    }
                    HomeTileButtonStyle {
                        objectName: "refreshButton"
                        width: 20; height: 20
                        onClicked: pm.tapRefresh()
                        ClaudeToolTip { visible: parent.hovered; text: "Refresh" }
                        contentItem: Rectangle {
                            radius: 10
                            color: PanelPalette.tertiaryFill
                            Symbol {
                                anchors.centerIn: parent
                                name: "arrow.clockwise"
                                size: 10
                                color: page.primary
                                rotation: pm.turns * 360
                                Behavior on rotation { NumberAnimation { duration: 600; easing.type: Easing.OutBack } }
                            }
                        }
                    }
                    HomeTileButtonStyle {
                        id: menuButton
                        objectName: "menuButton"
                        width: 20; height: 20
                        onClicked: pageMenu.popup(menuButton, 0, menuButton.height + 4)
                        contentItem: Rectangle {
                            radius: 10
                            color: PanelPalette.tertiaryFill
                            Symbol { anchors.centerIn: parent; name: "ellipsis"; size: 10; color: page.primary }
                        }
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: page.bodyHeight
            Loader {
                anchors.fill: parent
                sourceComponent: pm.body === "dashboard" ? dashboard : pm.body === "empty" ? emptyState : skeleton
            }
        }
    }

    Menu {
        id: pageMenu
        MenuItem { text: "Copy Summary"; enabled: pm.copyEnabled; onTriggered: pm.copySummary() }
        MenuItem { text: "Open Claude"; onTriggered: pm.openClaude() }
        MenuSeparator {}
        MenuItem { text: "Show Logs in Folder"; enabled: pm.showLogsEnabled; onTriggered: pm.showLogs() }
        MenuItem { text: "Choose Claude Folder…"; onTriggered: pm.chooseFolder() }
        MenuSeparator { visible: pm.mostlyText.length > 0; height: visible ? implicitHeight : 0 }
        MenuItem {
            visible: pm.mostlyText.length > 0
            height: visible ? implicitHeight : 0
            enabled: false
            text: pm.mostlyText
            contentItem: Text {
                text: pm.mostlyText
                textFormat: Text.PlainText
                leftPadding: 8
                color: "gray"
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    Component {
        id: skeleton
        ClaudeSkeleton { primary: page.primary }
    }
    Component {
        id: emptyState
        ClaudeEmptyState {
            accent: page.accent
            primary: page.primary
            icon: pm.emptyIcon
            title: pm.emptyTitle
            message: pm.emptyMessage
            action: pm.emptyAction
            onTriggered: pm.emptyActionTriggered()
        }
    }
    Component {
        id: dashboard
        Column {
            id: dash
            spacing: 6
            property bool shown: false
            Component.onCompleted: shown = true
            ClaudeStatStrip {
                width: parent.width
                height: 70
                cells: pm.statCells
                primary: page.primary
                green: page.green
                red: page.red
                opacity: dash.shown ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }
            }
            ClaudeActivityCard {
                width: parent.width
                height: page.bodyHeight - 70 - pm.bottomRowHeight - 12
                model: pm
                accent: page.accent
                primary: page.primary
                opacity: dash.shown ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }
            }
            Row {
                width: parent.width
                height: pm.bottomRowHeight
                spacing: 6
                opacity: dash.shown ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 550; easing.type: Easing.OutCubic } }
                ClaudeLimitsCard {
                    visible: pm.showLimits
                    width: 232
                    height: parent.height
                    meters: pm.limitMeters
                    accent: page.accent
                    primary: page.primary
                    red: page.red
                }
                ClaudeTimelineCard {
                    visible: pm.showTimeline
                    width: parent.width - (pm.showLimits ? 238 : 0)
                    height: parent.height
                    model: pm
                    accent: page.accent
                    primary: page.primary
                }
                ClaudeProjectsCard {
                    visible: !pm.showTimeline
                    width: parent.width - (pm.showLimits ? 238 : 0)
                    height: parent.height
                    model: pm
                    primary: page.primary
                }
            }
        }
    }
}
