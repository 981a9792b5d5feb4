import QtQuick

// A 5 pt dot whose halo grows to 2.6 times its size while fading, over and over.
Item {
    id: dot
    property color accent
    property bool pulsing: visible
    width: 5; height: 5
    Rectangle {
        anchors.fill: parent
        radius: 2.5
        visible: dot.pulsing
        color: Qt.rgba(dot.accent.r, dot.accent.g, dot.accent.b, 0.5)
        SequentialAnimation on scale {
            running: dot.pulsing
            loops: Animation.Infinite
            NumberAnimation { from: 1; to: 2.6; duration: 1300; easing.type: Easing.OutCubic }
        }
        SequentialAnimation on opacity {
            running: dot.pulsing
            loops: Animation.Infinite
            NumberAnimation { from: 0.8; to: 0; duration: 1300; easing.type: Easing.OutCubic }
        }
    }
    Rectangle { anchors.fill: parent; radius: 2.5; color: dot.accent }
}
