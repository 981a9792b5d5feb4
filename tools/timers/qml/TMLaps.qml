import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Timers

// The stopwatch's laps, newest first, as chips: "L3 0:20.00", the fastest split in green
// and the slowest in pink. Chips come from TimerLiveState.
Flickable {
    id: laps

    property TimerLiveState live: null

    height: 18
    contentWidth: chips.implicitWidth
    contentHeight: 18
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: chips
        spacing: 4
        Repeater {
            model: laps.live ? laps.live.laps : []
            delegate: Rectangle {
                required property var modelData
                height: 18
                width: chipRow.implicitWidth + 14
                radius: 9
                color: PanelPalette.faded(PanelPalette.primary, 0.07)
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 3
                    Text {
                        text: modelData.label
                        textFormat: Text.PlainText
                        color: PanelPalette.faded(PanelPalette.primary, 0.45)
                        font.family: "Geist Tabular"; font.weight: Font.Medium; font.pixelSize: 9
                    }
                    Text {
                        text: modelData.text
                        textFormat: Text.PlainText
                        color: modelData.tone === 0 ? PanelPalette.primary : modelData.colour
                        font.family: "Geist Tabular"; font.weight: Font.Medium; font.pixelSize: 9
                    }
                }
            }
        }
    }
}
