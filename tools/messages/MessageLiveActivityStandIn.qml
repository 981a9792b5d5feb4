import QtQuick
import Tindral.Shell
import Tindral.Platform
import Tindral.Messages

// Stand-in for the banner message activity until the banner tool draws it: a bubble on the
// left wing and the live message scrolling on the right wing, beside the black notch block.
// `width` by `height` as the closed notch gives them (W − 6 + 280 by H + 12).
Item {
    id: banner

    // The closed notch's sizes (ClosedNotchModel), handed in by the notch.
    property QtObject notch: null
    readonly property real activityWidth: notch ? notch.messageWidth : 0
    readonly property real activityHeight: notch ? notch.activityHeight : 0
    property real sideWidth: 140
    readonly property string text: live.text

    MessageLiveActivityState {
        id: live
        active: banner.visible
    }

    implicitWidth: activityWidth
    implicitHeight: activityHeight

    Item {
        width: banner.sideWidth
        height: banner.activityHeight
        Symbol {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            name: "text.bubble.fill"
            color: "white"
            size: 16
        }
    }
    Rectangle {
        x: banner.sideWidth
        width: Math.max(0, banner.activityWidth - 2 * banner.sideWidth)
        height: banner.activityHeight
        color: "black"
    }
    MarqueeText {
        x: banner.activityWidth - banner.sideWidth + 8
        anchors.verticalCenter: parent.verticalCenter
        text: banner.text
        font.pixelSize: 12
        font.weight: Font.DemiBold
        textStyle: "subheadline"
        textColor: "white"
        frameWidth: banner.sideWidth - 20
    }
}
