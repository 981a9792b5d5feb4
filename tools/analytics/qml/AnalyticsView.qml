import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Analytics

// The analytics page: a header (status chip, provider picker, refresh, actions menu) over a
// content area of fixed height that shows what the chosen provider needs next. State, rules and
// texts live in AnalyticsPageModel; this file lays out and draws.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    readonly property real bodyHeight: 252
    // The report's pieces come in one after the other once the page is on screen: the strip,
    // the chart 0.06 s later and the lists 0.12 s later, each rising by 8, 12 and 16.
    property bool appeared: false
    readonly property int entranceMs: Spring.durationMs(0.6, 0.85)

    implicitWidth: 620
    implicitHeight: header.height + 8 + bodyHeight + 6

    AnalyticsPageModel {
        id: pm
    }
    Component.onCompleted: {
        if (page.isDuvivMeasuring) {
            page.appeared = true
            return
        }
        pm.appear()
        entrance.start()
    }
    SequentialAnimation {
        id: entrance
        PauseAnimation { duration: 50 }
        PropertyAction { target: page; property: "appeared"; value: true }
    }
    Component.onDestruction: pm.disappear()

    Column {
        x: 4
        width: parent.width - 8
        spacing: 8

        ProtoHeader {
            id: header
            view: "analytics"
            darkMode: page.darkMode
            width: parent.width
            trailing: Component {
                Row {
                    height: 22
                    spacing: 6

                    // The status chip comes and goes by a scale from 0.8 with its opacity.
                    AnalyticsChip {
                        id: chip
                        objectName: "statusChip"
                        readonly property bool shown: pm.chip.length > 0
                        visible: shown || opacity > 0.01
                        width: shown || opacity > 0.01 ? implicitWidth : 0
                        anchors.verticalCenter: parent.verticalCenter
                        opacity: shown ? 1 : 0
                        scale: shown ? 1 : 0.8
                        Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.35, 0.8); easing: Spring.easing(0.35, 0.8) } }
                        Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.35, 0.8); easing: Spring.easing(0.35, 0.8) } }
                        text: pm.chipText
                        help: pm.chipHelp
                        stale: pm.chip === "stale"
                        live: pm.liveActive
                    }
                    AnalyticsProviderPicker {
                        anchors.verticalCenter: parent.verticalCenter
                        selection: pm.providerRaw
                        onPicked: raw => pm.selectProvider(raw)
                    }
                    AnalyticsRefreshButton {
                        anchors.verticalCenter: parent.verticalCenter
                        enabled: pm.refreshEnabled
                        turns: pm.refreshTurns
                        spinning: pm.refreshSpinning
                        onTapped: pm.refreshTapped()
                    }
                    AnalyticsActionsMenu {
                        anchors.verticalCenter: parent.verticalCenter
                        prepared: page.appeared && !page.isDuvivMeasuring
                        entries: pm.menu
                        onTriggered: id => pm.triggerMenu(id)
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: page.bodyHeight

            // A new provider, setup state or picker flag cross-fades the content.
            Loader {
                id: content
                anchors.fill: parent
                property string key: pm.contentKey
                onKeyChanged: fade.restart()
                sourceComponent: {
                    switch (pm.content) {
                    case "picker": return pickerView
                    case "connect": return connectView
                    case "signIn": return signInView
                    case "report": return reportView
                    case "error": return errorView
                    default: return skeletonView
                    }
                }
                NumberAnimation on opacity {
                    id: fade
                    from: 0
                    to: 1
                    duration: 250
                    easing.type: Easing.OutCubic
                }
            }
        }
    }

    component Entrance: Translate {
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

    Component {
        id: reportView
        Column {
            spacing: 6
            AnalyticsStatStrip {
                width: parent.width
                height: 70
                metrics: pm.metrics
                model: pm
                appeared: page.appeared
                opacity: page.appeared ? 1 : 0
                transform: Entrance { shown: page.appeared; rise: 8; delay: 0 }
                Behavior on opacity { NumberAnimation { duration: page.entranceMs; easing: Spring.easing(0.6, 0.85) } }
            }
            AnalyticsChartCard {
                width: parent.width
                height: page.bodyHeight - 70 - 84 - 12
                chart: pm.chart
                chartKey: pm.chartKey
                title: pm.chartTitle
                range: pm.rangeRaw
                onRangePicked: raw => pm.selectRange(raw)
                opacity: page.appeared ? 1 : 0
                transform: Entrance { shown: page.appeared; rise: 12; delay: 60 }
                Behavior on opacity {
                    SequentialAnimation {
                        PauseAnimation { duration: 60 }
                        NumberAnimation { duration: page.entranceMs; easing: Spring.easing(0.6, 0.85) }
                    }
                }
            }
            Row {
                width: parent.width
                height: 84
                spacing: 6
                opacity: page.appeared ? 1 : 0
                transform: Entrance { shown: page.appeared; rise: 16; delay: 120 }
                Behavior on opacity {
                    SequentialAnimation {
                        PauseAnimation { duration: 120 }
                        NumberAnimation { duration: page.entranceMs; easing: Spring.easing(0.6, 0.85) }
                    }
                }
                Repeater {
                    model: pm.lists
                    AnalyticsListCard {
                        required property var modelData
                        width: (parent.width - 6) / 2
                        height: 84
                        list: modelData
                    }
                }
            }
        }
    }
    Component {
        id: errorView
        AnalyticsMessage {
            icon: "exclamationmark.triangle.fill"
            title: pm.errorTitle
            message: pm.errorText
            actionTitle: "Try Again"
            onAction: pm.tryAgain()
        }
    }
    Component {
        id: skeletonView
        AnalyticsSkeleton {}
    }
    Component {
        id: connectView
        AnalyticsSetupLayout {
            provider: "datafast"
            title: "Connect DataFast"
            message: "Add your website's DataFast API key in Settings → Analytics."
            Row {
                spacing: 8
                AnalyticsButton {
                    title: "Open Settings"
                    primary: true
                    onClicked: pm.openSettings()
                }
                AnalyticsButton {
                    title: "Get API Key"
                    onClicked: pm.openDataFastDashboard()
                }
            }
        }
    }
    Component {
        id: signInView
        AnalyticsSetupLayout {
            provider: pm.providerRaw
            title: pm.signInCard.title
            message: pm.signInCard.message
            Column {
                spacing: 8
                Text {
                    visible: pm.signInCard.error.length > 0
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, 320)
                    text: pm.signInCard.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    horizontalAlignment: Text.AlignHCenter
                    font.family: "Geist"
                    font.pixelSize: 9
                    color: AnalyticsStyle.fallColor
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    BusyIndicator {
                        visible: pm.signInCard.state === "signingIn"
                        running: visible
                        width: 18
                        height: 18
                    }
                    AnalyticsButton {
                        visible: pm.signInCard.state === "signingIn"
                        title: "Cancel"
                        onClicked: pm.cancelSignIn()
                    }
                    AnalyticsButton {
                        visible: pm.signInCard.state === "signIn"
                        title: "Sign in with Google"
                        primary: true
                        onClicked: pm.startSignIn()
                    }
                    AnalyticsButton {
                        visible: pm.signInCard.state === "signIn"
                        title: "Settings"
                        onClicked: pm.openSettings()
                    }
                    AnalyticsButton {
                        visible: pm.signInCard.state === "setup"
                        title: "Open Settings"
                        primary: true
                        onClicked: pm.openSettings()
                    }
                }
            }
        }
    }
    Component {
        id: pickerView
        AnalyticsSitePicker {
            picker: pm.picker
            filter: pm.filter
            onFilterEdited: text => pm.filter = text
            onPicked: (id, name) => pm.pickSite(id, name)
            onDone: pm.closePicker()
            onReload: pm.reloadSites()
            onSignOut: pm.signOut()
        }
    }
}
