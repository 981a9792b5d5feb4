import QtQuick

// Three blocks with a light band sweeping across them while the first scan decides.
Column {
    id: skeleton
    property color primary: "white"
    property real phase: -1
    spacing: 6
    NumberAnimation on phase { from: -1; to: 1.5; duration: 1200; loops: Animation.Infinite; running: skeleton.visible }

    Repeater {
        model: [70, -1, 46]
        Rectangle {
            width: skeleton.width
            height: modelData > 0 ? modelData : skeleton.height - 70 - 46 - 12
            radius: 14
            clip: true
            color: Qt.rgba(skeleton.primary.r, skeleton.primary.g, skeleton.primary.b, 0.045)
            Rectangle {
                width: parent.width / 2
                height: parent.height
                x: parent.width * skeleton.phase
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.5; color: Qt.rgba(skeleton.primary.r, skeleton.primary.g, skeleton.primary.b, 0.06) }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
        }
    }
}
