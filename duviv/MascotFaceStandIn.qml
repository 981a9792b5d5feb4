import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// Stand-in for the mascot until the onboarding tool draws it: a round face with two eyes,
// filling the size it is given.
Item {
    id: face

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(face.width, face.height) * 0.8
        height: width
        radius: width / 2
        color: "#1c1c1e"
        border.color: "#5ac8fa"
        border.width: 2

        Row {
            anchors.centerIn: parent
            spacing: parent.width * 0.22
            Repeater {
                model: 2
                Rectangle {
                    width: face.width * 0.07
                    height: width * 1.6
                    radius: width / 2
                    color: "#5ac8fa"
                }
            }
        }
    }
}
