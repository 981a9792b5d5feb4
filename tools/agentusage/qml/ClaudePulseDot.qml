import QtQuick

// A 5 pt dot with its halo, which the page's model steps: growing to 2.6 times the dot's size
// while fading, over and over, as long as the agent works (none while opacity is 0).
Item {
    id: dot
    property color accent
    property real haloScale: 1
    property real haloOpacity: 0
    width: 5; height: 5
    Rectangle {
        anchors.fill: parent
        radius: 2.5
        visible: dot.haloOpacity > 0
        color: Qt.rgba(dot.accent.r, dot.accent.g, dot.accent.b, 0.5)
        scale: dot.haloScale
        opacity: dot.haloOpacity
    }
    Rectangle { anchors.fill: parent; radius: 2.5; color: dot.accent }
}
