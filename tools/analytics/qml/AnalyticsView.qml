import QtQuick
import QtQuick.Controls
import Tindral.Shell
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

    implicitWidth: 620
    implicitHeight: header.height + 8 + bodyHeight + 6

    AnalyticsPageModel {
        id: pm
    }
    Component.onCompleted: if (!page.isDuvivMeasuring) pm.appear()
    Component.onDestruction: pm.disappear()

    Column {
        x: 4
        width: parent.width - 8
        spacing: 8

        Row {
            id: header
            height: 22
            spacing: 6
            anchors.right: parent.right

            AnalyticsChip {
                visible: pm.chip.length > 0
                anchors.verticalCenter: parent.verticalCenter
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
                entries: pm.menu
                onTriggered: id => pm.triggerMenu(id)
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

    Component {
        id: reportView
        Column {
            spacing: 6
            AnalyticsStatStrip {
                width: parent.width
                height: 70
                metrics: pm.metrics
            }
            AnalyticsChartCard {
                width: parent.width
                height: page.bodyHeight - 70 - 84 - 12
                chart: pm.chart
                chartKey: pm.chartKey
                title: pm.chartTitle
                range: pm.rangeRaw
                onRangePicked: raw => pm.selectRange(raw)
            }
            Row {
                width: parent.width
                height: 84
                spacing: 6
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
