import QtQuick
import Tindral.Timers

// The green dot of the running badge; a ring grows out of it to 2.6 times its size while
// fading, every 1.4 s, for as long as `pulsing`.
Item {
    id: dot

    property bool darkMode: true
    property bool pulsing: true
    readonly property color green: TimersColors.tmGreen

    width: 5
    height: 5

    Rectangle {
        id: ring
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 1
        border.color: dot.green
        opacity: 0.7
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: dot.green
    }
    ParallelAnimation {
        running: dot.pulsing && dot.visible
        loops: Animation.Infinite
        onStopped: { ring.scale = 1; ring.opacity = 0.7 }
        NumberAnimation { target: ring; property: "scale"; from: 1; to: 2.6; duration: 1400; easing.type: Easing.OutQuad }
        NumberAnimation { target: ring; property: "opacity"; from: 0.7; to: 0; duration: 1400; easing.type: Easing.OutQuad }
    }
}
