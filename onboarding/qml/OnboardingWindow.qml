import QtQuick
import QtQuick.Window
import Tindral.Platform
import Tindral.Shell
import Tindral.Onboarding

// The onboarding window: one page at a time, by the flow's step. A step change slides the new
// page in by 24 points from the side it comes from while the old one leaves the other way,
// both fading, over 0.35 s. Return presses the page's primary button.
Window {
    id: window
    width: 400
    height: 600
    visible: false
    title: "Onboarding"
    color: OnboardingAppearance.background

    readonly property var flow: onboarding.flow

    component PageSlot: Loader {
        id: slot
        property string step
        readonly property bool current: window.flow.step === slot.step
        property bool leaving: false
        objectName: "page-" + step
        width: window.width
        height: window.height
        active: current || leaving
        asynchronous: false
        opacity: 0
        x: 0
        focus: current

        onCurrentChanged: {
            const forward = window.flow.forward
            if (current) {
                leave.stop()
                leaving = false
                x = forward ? 24 : -24
                opacity = 0
                enter.restart()
            } else if (item) {
                enter.stop()
                leaving = true
                leaveTo = forward ? -24 : 24
                leave.restart()
            }
        }
        property real leaveTo: -24
        Component.onCompleted: {
            if (current)
                opacity = 1
        }
        ParallelAnimation {
            id: enter
            NumberAnimation { target: slot; property: "x"; to: 0; duration: 350; easing.type: Easing.InOutQuad }
            NumberAnimation { target: slot; property: "opacity"; to: 1; duration: 350; easing.type: Easing.InOutQuad }
        }
        SequentialAnimation {
            id: leave
            ParallelAnimation {
                NumberAnimation { target: slot; property: "x"; to: slot.leaveTo; duration: 350; easing.type: Easing.InOutQuad }
                NumberAnimation { target: slot; property: "opacity"; to: 0; duration: 350; easing.type: Easing.InOutQuad }
            }
            ScriptAction { script: slot.leaving = false }
        }
    }

    Item {
        id: pages
        anchors.fill: parent
        focus: true
        Keys.onReturnPressed: window.pressPrimary()
        Keys.onEnterPressed: window.pressPrimary()

        PageSlot { id: welcome; step: "welcome"; sourceComponent: WelcomePage {} }
        PageSlot { id: permissions; step: "permissions"; sourceComponent: PermissionsPage {} }
        PageSlot { id: music; step: "music"; sourceComponent: MusicPage {} }
        PageSlot { id: tryIt; step: "tryIt"; sourceComponent: TryItPage {} }
        PageSlot { id: finished; step: "finished"; sourceComponent: FinishPage {} }
    }

    function pressPrimary() {
        const slots = [welcome, permissions, music, tryIt, finished]
        for (const s of slots) {
            if (s.current && s.item) {
                s.item.footer.activate()
                return
            }
        }
    }
}
