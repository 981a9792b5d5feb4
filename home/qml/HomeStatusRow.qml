import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Stats
import Tindral.Ui
import Tindral.Home

// The line of chips under the quick access tiles: the processor chip (opens Stats) and the
// current suggestion with its action and close buttons. Compact: nothing at all.
Item {
    id: row

    property bool showChips: true
    property bool showCPU: true
    property bool compact: false

    // Whether anything shows in it: a row with nothing in it takes no room on the page.
    readonly property bool hasContent: !compact && ((showChips && showCPU) || HomeSuggestionEngine.hasCurrent)

    implicitHeight: hasContent ? 24 : 0
    implicitWidth: content.item ? content.item.implicitWidth : 0

    // Made only while it shows: beside the thought of the day (compact) the row is empty.
    Loader {
        id: content
        active: !row.compact
        visible: active
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        sourceComponent: Row {
            id: line
            spacing: 6

            HomeTileButtonStyle {
                id: cpuChip
                visible: row.showChips && row.showCPU
                Accessible.name: "CPU " + HomeCardActions.cpuPercent(SystemStatsMonitor.cpu) + " percent"
                onClicked: HomeCardActions.openView("stats")
                contentItem: HomeChip {
                    symbol: "cpu"
                    text: HomeCardActions.cpuPercent(SystemStatsMonitor.cpu) + "%"
                }
            }

            Item {
                width: Math.max(8, line.width - (cpuChip.visible ? cpuChip.width + 6 : 0) - chip.width - 6)
                height: 1
            }

            // The suggestion's chip, made while there is one.
            Loader {
                id: chip
                active: HomeSuggestionEngine.hasCurrent
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                // Fades in as it comes.
                opacity: status === Loader.Ready ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
                sourceComponent: HomeSuggestionChip {}
            }
        }
    }
}
