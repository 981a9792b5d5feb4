import QtQuick
import QtQuick.Controls
import Tindral.Shell
import Tindral.Messages

// The closed notch's banner: the live message running on the dot matrix across the whole
// widened strip (the part in front of the camera housing is hidden by the housing). Each
// banner is a display of its own, timed from its start, so closing the notch again shows it
// where the clock puts it. The notch scales it in from 0.9 with a fade.
Item {
    id: banner

    // The closed notch's sizes (ClosedNotchModel), handed in by the notch.
    property QtObject notch: null
    readonly property real activityWidth: notch ? notch.messageWidth : 0
    readonly property real activityHeight: notch ? notch.activityHeight : 0
    readonly property alias text: live.text

    MessageLiveActivityModel { id: live }

    implicitWidth: activityWidth
    implicitHeight: activityHeight
    clip: true

    Accessible.role: Accessible.StaticText
    Accessible.name: live.text

    Repeater {
        // One display per banner: a new send starts a new one.
        model: live.hasLive ? [live.liveId] : []
        delegate: DotMatrixItem {
            objectName: "messageDotMatrix"
            width: banner.activityWidth
            height: banner.activityHeight
            text: live.text
            effect: live.effect
            speed: live.speed
            pitch: live.pitchFor(banner.activityHeight)
            glow: false
            startedAt: live.startedAt
            darkMode: VessaViewCoordinator.protoDarkMode
        }
    }

    HoverHandler { id: hover }
    ToolTip {
        id: tip
        visible: hover.hovered && live.text.length > 0
        delay: 600
        text: live.text
        contentItem: Text {
            text: tip.text
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 11
        }
    }
}
