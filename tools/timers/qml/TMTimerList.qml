import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Timers

// Every timer of the store as a card, in the store's order, 6 points apart. The shown page
// scrolls the cards; the copy the panel measures lays them all out in a plain column, so
// its height is the height of every card.
Item {
    id: list

    property bool darkMode: true
    property bool isMeasuring: false

    implicitHeight: isMeasuring ? (column.item ? column.item.implicitHeight : 0) + 2
                                : (scroller.item ? scroller.item.contentHeight : 0) + 2

    TimersListModel { id: rows }

    Loader {
        id: column
        active: list.isMeasuring
        width: list.width
        sourceComponent: Column {
            spacing: 6
            Repeater {
                model: rows
                delegate: TMTimerCard {
                    required property string timerId
                    cardTimerId: timerId
                    width: list.width
                    darkMode: list.darkMode
                }
            }
        }
    }

    Loader {
        id: scroller
        active: !list.isMeasuring
        anchors.fill: parent
        sourceComponent: ListView {
            clip: true
            spacing: 6
            model: rows
            boundsBehavior: Flickable.StopAtBounds
            footer: Item { height: 2 }
            delegate: TMTimerCard {
                required property string timerId
                cardTimerId: timerId
                width: ListView.view.width
                darkMode: list.darkMode
            }
            add: Transition {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Spring.durationMs(0.42, 0.82); easing: Spring.easing(0.42, 0.82) }
                NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: Spring.durationMs(0.42, 0.82); easing: Spring.easing(0.42, 0.82) }
            }
            remove: Transition {
                NumberAnimation { property: "opacity"; to: 0; duration: Spring.durationMs(0.42, 0.82); easing: Spring.easing(0.42, 0.82) }
                NumberAnimation { property: "scale"; to: 0.92; duration: Spring.durationMs(0.42, 0.82); easing: Spring.easing(0.42, 0.82) }
            }
            displaced: Transition {
                NumberAnimation { property: "y"; duration: Spring.durationMs(0.42, 0.82); easing: Spring.easing(0.42, 0.82) }
            }
            move: Transition {
                NumberAnimation { property: "y"; duration: Spring.durationMs(0.42, 0.82); easing: Spring.easing(0.42, 0.82) }
            }
        }
    }
}
