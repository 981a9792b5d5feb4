import QtQuick
import Tindral.Timers

// A timer card's progress ring along its rounded outline: the track at 14 % of the accent,
// the progress clockwise from the top centre (45 % while paused), and a finished timer's
// pulsing glow. Laid over a card whose timer is not idle; it takes no clicks.
//   TMProgressBorder { anchors.fill: card; timerId: card.timerId; accent: card.accent
//                      cornerRadius: 14; lineWidth: 2.5 }
Item {
    id: root

    property string timerId
    property color accent: "white"
    property real cornerRadius: 14
    property real lineWidth: 2.5

    enabled: false

    TMProgressRing {
        id: ring
        timerId: root.timerId
        active: root.visible
    }

    TMPerimeterGlow {
        anchors.fill: parent
        anchors.margins: -margin
        cornerRadius: root.cornerRadius
        lineWidth: root.lineWidth
        blurRadius: 8
        color: root.accent
        opacity: ring.glow
        visible: ring.glow > 0
    }
    TMPerimeterStroke {
        anchors.fill: parent
        cornerRadius: root.cornerRadius
        lineWidth: root.lineWidth
        roundCaps: false
        color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.14)
        fraction: 1
    }
    TMPerimeterStroke {
        anchors.fill: parent
        cornerRadius: root.cornerRadius
        lineWidth: root.lineWidth
        roundCaps: true
        color: root.accent
        opacity: ring.progressOpacity
        fraction: ring.fraction
        // Once a second the stroke glides to the next second's fraction.
        Behavior on fraction {
            enabled: ring.glides
            NumberAnimation { duration: 1000; easing.type: Easing.Linear }
        }
    }
}
