import QtQuick
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Timers

// The panel of a card whose timer is not idle: the primary pill (pause, resume, restart),
// the big clock, the kind's pill, and below them the pomodoro's rounds, the stopwatch's laps
// or the day's glasses. Every text comes from TimerLiveState, computed for the instant of
// its redraw; it redraws only while the panel is shown.
Column {
    id: panel

    property string timerId
    property bool darkMode: true
    readonly property alias live: liveState

    spacing: 7

    TimerLiveState {
        id: liveState
        timerId: panel.timerId
        dark: panel.darkMode
        active: panel.visible
    }

    RowLayout {
        width: parent.width
        spacing: 6

        TMPillButton {
            objectName: "primaryPill"
            title: liveState.primaryTitle
            tint: liveState.accent
            onClicked: liveState.pressPrimary()
        }
        Item { Layout.fillWidth: true }
        TMClock { live: liveState }
        Item { Layout.fillWidth: true }
        TMPillButton {
            objectName: "secondaryPill"
            title: liveState.secondaryTitle
            tint: PanelPalette.primary
            enabled: liveState.secondaryEnabled
            opacity: enabled ? 1 : 0.4
            onClicked: liveState.pressSecondary()
        }
    }

    TMPomodoroRounds {
        width: parent.width
        visible: liveState.showsRounds
        live: liveState
    }
    TMLaps {
        width: parent.width
        visible: liveState.showsLaps
        live: liveState
    }
    TMGlasses {
        width: parent.width
        visible: liveState.showsGlasses
        live: liveState
    }
}
