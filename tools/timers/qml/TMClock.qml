import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Home
import Tindral.Timers

// The live panel's big clock: time left (in the accent and blinking once finished), or a
// stopwatch's time with its hundredths, in digits of equal width. Texts and opacity come
// from TimerLiveState.
Item {
    id: clock

    property TimerLiveState live: null

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        spacing: 1
        opacity: clock.live ? clock.live.clockOpacity : 1
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

        TMDigits {
            id: main
            objectName: "clockText"
            text: clock.live ? clock.live.clockText : ""
            color: clock.live && clock.live.clockInAccent ? clock.live.accent : PanelPalette.primary
            font.family: "Geist"; font.weight: Font.Bold; font.pixelSize: 26
        }
        TMDigits {
            objectName: "hundredthsText"
            visible: clock.live !== null && clock.live.stopwatch
            y: main.baselineOffset - baselineOffset
            text: clock.live ? clock.live.hundredths : ""
            color: PanelPalette.faded(PanelPalette.primary, 0.5)
            font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 14
        }
    }
}
