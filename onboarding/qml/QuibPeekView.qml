import QtQuick
import Tindral.Onboarding

// The mascot peeking from under the closed notch, with a soft cyan glow. It fills the frame
// its parent gives it, keeping its proportions, and takes no pointer input.
Item {
    id: peek
    implicitWidth: 154
    implicitHeight: 104
    enabled: false

    Image {
        anchors.fill: parent
        source: "qrc:/qt/qml/Tindral/Onboarding/images/QuibGlow.svg"
        sourceSize: Qt.size(peek.width * 2, peek.height * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
    Image {
        objectName: "quibMascot"
        anchors.fill: parent
        source: "qrc:/qt/qml/Tindral/Onboarding/images/QuibMascot.svg"
        sourceSize: Qt.size(peek.width * 2, peek.height * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
}
