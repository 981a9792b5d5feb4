import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Timers

// The pomodoro's four rounds: done rounds full, the current focus filling up.
Row {
    id: rounds

    property TimerLiveState live: null

    spacing: 4
    height: 4
    Accessible.role: Accessible.ProgressBar
    Accessible.name: live ? live.roundsLabel : ""

    Repeater {
        model: 4
        delegate: Rectangle {
            required property int index
            width: (rounds.width - 3 * rounds.spacing) / 4
            height: 4
            radius: 2
            color: rounds.live ? Qt.rgba(rounds.live.accent.r, rounds.live.accent.g, rounds.live.accent.b, 0.18) : "transparent"
            Rectangle {
                height: parent.height
                radius: 2
                color: rounds.live ? rounds.live.accent : "transparent"
                width: parent.width * (rounds.live ? Math.max(0, Math.min(1, rounds.live.roundFills[index] || 0)) : 0)
                Behavior on width { NumberAnimation { duration: 1000; easing.type: Easing.Linear } }
            }
        }
    }
}
