import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Timers

// The timers tab: the header with the running badge, the new-countdown composer on the left
// and the timer cards on the right. Both slide in each time the page comes on screen (the
// router builds a fresh page for every visit). State lives in the C++ state objects; this
// file lays out and draws.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    property bool appeared: false
    property real bodyHeight: 288

    readonly property real composerWidth: 206
    readonly property real bodyTop: header.height + column.spacing

    implicitWidth: 568
    implicitHeight: header.height + column.spacing
                    + Math.max(bodyHeight, composer.implicitHeight, list.implicitHeight) + 6

    TimersPageState { id: pageState }

    // The measured copy is laid out as it ends up; the shown page plays the slide-in.
    Component.onCompleted: appeared = true

    Column {
        id: column
        x: 4
        width: parent.width - 8
        spacing: 8

        ProtoHeader {
            id: header
            width: parent.width
            view: "timers"
            darkMode: page.darkMode
            trailing: Component {
                TMRunningBadge { count: pageState.runningCount; text: pageState.badgeText; darkMode: page.darkMode }
            }
        }

        Row {
            id: body
            width: parent.width
            spacing: 10
            height: page.isDuvivMeasuring
                    ? Math.max(page.bodyHeight, composer.implicitHeight, list.implicitHeight)
                    : Math.max(page.bodyHeight, page.height - page.bodyTop - 6)

            TMComposer {
                id: composer
                width: page.composerWidth
                opacity: page.appeared ? 1 : 0
                transform: Translate {
                    y: page.appeared ? 0 : 8
                    Behavior on y { enabled: !page.isDuvivMeasuring; NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }
                }
                Behavior on opacity { enabled: !page.isDuvivMeasuring; NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }
                onStart: (seconds, title) => pageState.startCountdown(seconds, title)
            }

            TMTimerList {
                id: list
                width: body.width - page.composerWidth - body.spacing
                height: body.height
                darkMode: page.darkMode
                isMeasuring: page.isDuvivMeasuring
                // The list follows the composer 0.06 s later, rising 12 points.
                property bool shown: false
                opacity: shown ? 1 : 0
                transform: Translate {
                    y: list.shown ? 0 : 12
                    Behavior on y { enabled: !page.isDuvivMeasuring; NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }
                }
                Behavior on opacity { enabled: !page.isDuvivMeasuring; NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }
            }
        }
    }

    // The list's delay behind the composer; the measured copy shows at once.
    Timer {
        id: listDelay
        interval: 60
        running: page.appeared && !list.shown && !page.isDuvivMeasuring
        onTriggered: list.shown = true
    }
    onAppearedChanged: if (!appeared) list.shown = false; else if (isDuvivMeasuring) list.shown = true
}
