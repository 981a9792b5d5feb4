import QtQuick
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Timers

// The day's glasses: eight drops, filled up to the count, and "Goal reached" from eight on.
RowLayout {
    id: glasses

    property TimerLiveState live: null
    readonly property int count: live ? live.glasses : 0

    spacing: 5
    Accessible.role: Accessible.StaticText
    Accessible.name: live ? live.glassesLabel : ""

    Repeater {
        model: 8
        delegate: Symbol {
            id: drop
            required property int index
            readonly property bool filled: index < glasses.count
            name: filled ? "drop.fill" : "drop"
            size: 10
            color: filled && glasses.live ? glasses.live.accent : PanelPalette.faded(PanelPalette.primary, 0.25)
            // The newest filled drop bounces when a glass is logged.
            property int bounceValue: index === glasses.count - 1 ? glasses.count : 0
            onBounceValueChanged: bounce.restart()
            SequentialAnimation {
                id: bounce
                NumberAnimation { target: drop; property: "scale"; to: 1.3; duration: 120; easing.type: Easing.OutQuad }
                NumberAnimation { target: drop; property: "scale"; to: 1; duration: 240; easing.type: Easing.OutBack }
            }
        }
    }
    Item { Layout.fillWidth: true }
    Text {
        objectName: "goalText"
        text: "Goal reached"
        visible: glasses.live ? glasses.live.goalReached : false
        color: glasses.live ? glasses.live.accent : "transparent"
        font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 9
    }
}
