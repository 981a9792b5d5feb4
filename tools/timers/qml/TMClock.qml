import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Timers

// The live panel's big clock: time left (in the accent and blinking once finished), whose
// changed digits roll down, or a stopwatch's time with its hundredths; digits of equal width
// ("Geist Tabular"). Texts and opacity come from TimerLiveState.
Item {
    id: clock

    property TimerLiveState live: null
    readonly property bool stopwatch: live !== null && live.stopwatch

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        spacing: 1
        opacity: clock.live ? clock.live.clockOpacity : 1
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

        // Time left: its changed digits roll downwards.
        NumericText {
            id: countdown
            objectName: "clockText"
            visible: !clock.stopwatch
            text: clock.stopwatch || !clock.live ? "" : clock.live.clockText
            countsDown: true
            response: 0.3
            dampingFraction: 0.85
            color: clock.live && clock.live.clockInAccent ? clock.live.accent : PanelPalette.primary
            font.family: "Geist Tabular"; font.weight: Font.Bold; font.pixelSize: 26
        }
        // A stopwatch: whole seconds, then the hundredths on the same baseline.
        Text {
            id: main
            objectName: "stopwatchText"
            visible: clock.stopwatch
            text: clock.stopwatch ? clock.live.clockText : ""
            textFormat: Text.PlainText
            color: PanelPalette.primary
            font.family: "Geist Tabular"; font.weight: Font.Bold; font.pixelSize: 26
        }
        Text {
            objectName: "hundredthsText"
            visible: clock.stopwatch
            y: main.baselineOffset - baselineOffset
            text: clock.stopwatch ? clock.live.hundredths : ""
            textFormat: Text.PlainText
            color: PanelPalette.faded(PanelPalette.primary, 0.5)
            font.family: "Geist Tabular"; font.weight: Font.DemiBold; font.pixelSize: 14
        }
    }
}
