import QtQuick

// The small green dot of a live banner: a halo grows from it to 2.6 times its size while
// fading out, every 1.2 s.
Item {
    id: dot

    property real size: 5
    property color green: "#30d158"

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        id: halo
        anchors.centerIn: parent
        width: dot.size
        height: dot.size
        radius: dot.size / 2
        color: Qt.rgba(dot.green.r, dot.green.g, dot.green.b, 0.5)
        ParallelAnimation {
            running: dot.visible
            loops: Animation.Infinite
            NumberAnimation { target: halo; property: "scale"; from: 1; to: 2.6; duration: 1200; easing.type: Easing.OutCubic }
            NumberAnimation { target: halo; property: "opacity"; from: 1; to: 0; duration: 1200; easing.type: Easing.OutCubic }
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: dot.size
        height: dot.size
        radius: dot.size / 2
        color: dot.green
    }
}
