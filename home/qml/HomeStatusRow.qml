import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Stats
import Tindral.Home

// The line of chips under the quick access tiles: the processor chip (opens Stats) and the
// current suggestion with its action and close buttons. Compact: nothing at all.
Item {
    id: row

    property bool showChips: true
    property bool showCPU: true
    property bool compact: false

    implicitHeight: 24
    implicitWidth: content.implicitWidth

    Row {
        id: content
        visible: !row.compact
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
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
            width: Math.max(8, content.width - (cpuChip.visible ? cpuChip.width + 6 : 0) - chip.width - 6)
            height: 1
        }

        HomeSuggestionChip { id: chip; visible: HomeSuggestionEngine.hasCurrent }
    }
}
