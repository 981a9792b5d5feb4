import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.AgentUsage

// The coding-agent usage page: header with the live chips, refresh and menu over a body that
// the store's access picks (skeleton, an empty state, or the dashboard). State and rules live
// in ClaudePageModel; this file lays out and draws.
Item {
    id: page

    property bool appeared: false
    property bool copied: pm.copied
    property real bodyHeight: 252
    // Its height is the header's and the body's, whatever the body shows: the panel is fitted
    // to this page itself, never to a second copy built to be measured.
    readonly property bool measuresInPlace: true
    property bool darkMode: true
    readonly property color accent: Qt.rgba(0.851, 0.467, 0.341, 1)
    readonly property color green: Qt.rgba(0.30, 0.78, 0.45, 1)
    readonly property color red: Qt.rgba(0.94, 0.33, 0.31, 1)
    readonly property color primary: PanelPalette.primary

    implicitWidth: 620
    implicitHeight: header.height + 8 + page.bodyHeight + 6

    ClaudePageModel { id: pm }
    // The dashboard's rows come in on the page's entrance: the strip 0.05 s after the page
    // shows, the chart 0.06 s and the bottom row 0.12 s after that, rising by 8, 12 and 16.
    Component.onCompleted: { pm.appear(); entrance.start() }
    SequentialAnimation {
        id: entrance
        PauseAnimation { duration: 50 }
        PropertyAction { target: page; property: "appeared"; value: true }
    }
    readonly property int entranceMs: Spring.durationMs(0.6, 0.85)
    component Rise: Translate {
        // Inline components see no ids of this file: the page's flag comes in as `shown`.
        required property bool shown
        required property real rise
        required property int delay
        y: shown ? 0 : rise
        Behavior on y {
            SequentialAnimation {
                PauseAnimation { duration: delay }
                NumberAnimation { duration: Spring.durationMs(0.6, 0.85); easing: Spring.easing(0.6, 0.85) }
            }
        }
    }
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
                    // The copied chip and the live chip trade places: each comes and goes by a
                    // scale from 0.8 with its opacity, on the header's spring.
                    ClaudeChip {
                        objectName: "copiedChip"
                        readonly property bool shown: pm.copied
                        visible: opacity > 0.01
                        width: visible ? implicitWidth : 0
                        opacity: shown ? 1 : 0
                        scale: shown ? 1 : 0.8
                        Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.35, 0.75); easing: Spring.easing(0.35, 0.75) } }
                        Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.35, 0.75); easing: Spring.easing(0.35, 0.75) } }
                        symbol: "checkmark"
                        text: "Summary copied"
                    }
                    ClaudeChip {
                        objectName: "liveChip"
                        readonly property bool shown: !pm.copied
                        visible: opacity > 0.01
                        width: visible ? implicitWidth : 0
                        opacity: shown ? 1 : 0
                        scale: shown ? 1 : 0.8
                        Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.35, 0.75); easing: Spring.easing(0.35, 0.75) } }
                        Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.35, 0.75); easing: Spring.easing(0.35, 0.75) } }
                        pulse: pm.isLive
                        haloScale: pm.pulseScale
                        haloOpacity: pm.pulseOpacity
                        text: pm.chipText
                    }
                    ClaudeChip {
                        objectName: "streakChip"
                        visible: pm.streakText.length > 0
                        symbol: "flame.fill"
                        symbolColor: page.accent
                        rolls: true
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
                                Behavior on rotation { NumberAnimation { duration: Spring.durationMs(0.6, 0.7); easing: Spring.easing(0.6, 0.7) } }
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
            // A change of access cross-fades the body.
            Loader {
                id: body
                anchors.fill: parent
                readonly property string key: pm.body + "-" + pm.emptyKind
                onKeyChanged: bodyFade.restart()
                sourceComponent: pm.body === "dashboard" ? dashboard : pm.body === "empty" ? emptyState : skeleton
                NumberAnimation on opacity { id: bodyFade; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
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
                appeared: page.appeared
                primary: page.primary
                green: page.green
                red: page.red
                opacity: page.appeared ? 1 : 0
                transform: Rise { shown: page.appeared; rise: 8; delay: 0 }
                Behavior on opacity { NumberAnimation { duration: page.entranceMs; easing: Spring.easing(0.6, 0.85) } }
            }
            ClaudeActivityCard {
                width: parent.width
                height: page.bodyHeight - 70 - pm.bottomRowHeight - 12
                model: pm
                accent: page.accent
                primary: page.primary
                opacity: page.appeared ? 1 : 0
                transform: Rise { shown: page.appeared; rise: 12; delay: 60 }
                Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 60 } NumberAnimation { duration: page.entranceMs; easing: Spring.easing(0.6, 0.85) } } }
            }
            Row {
                width: parent.width
                height: pm.bottomRowHeight
                spacing: 6
                opacity: page.appeared ? 1 : 0
                transform: Rise { shown: page.appeared; rise: 16; delay: 120 }
                Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 120 } NumberAnimation { duration: page.entranceMs; easing: Spring.easing(0.6, 0.85) } } }
                ClaudeLimitsCard {
                    visible: pm.showLimits
                    width: 232
                    height: parent.height
                    meters: pm.limitMeters
                    appeared: page.appeared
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
