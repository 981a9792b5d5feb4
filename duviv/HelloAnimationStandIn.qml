import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// Stand-in for the greeting until the onboarding tool draws it: "hello" written across the
// closed notch while the mascot rises under it, then `finish()` once. The notch strip is
// `duvivWidth` by `duvivHeight`; the mascot `mascotWidth` by `mascotHeight` under it.
Item {
    id: hello

    property real duvivWidth: 0
    property real duvivHeight: 0
    property real mascotWidth: 116
    property real mascotHeight: 104
    // The onboarding's face, as the onboarding registers it; the stand-in face without one.
    property url mascotSource
    signal finish()

    implicitWidth: Math.max(duvivWidth, mascotWidth)
    implicitHeight: duvivHeight + mascotHeight

    ClosedNotchGreetingState {
        id: greeting
        onFinished: hello.finish()
    }
    Component.onCompleted: greeting.start()

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(0, (hello.duvivHeight - height) / 2)
        text: "hello"
        color: "white"
        font.pixelSize: 14
        font.italic: true
        opacity: Math.min(1, greeting.progress * 3)
    }
    // The mascot, drawn by the onboarding (the notch does not build on the onboarding); the
    // stand-in face where that view is missing.
    Loader {
        anchors.horizontalCenter: parent.horizontalCenter
        source: hello.mascotSource.toString() !== "" ? hello.mascotSource : "MascotFaceStandIn.qml"
        onStatusChanged: if (status === Loader.Error) sourceComponent = standInFace
        y: hello.duvivHeight + (1 - Math.min(1, greeting.progress * 1.5)) * 20
        width: hello.mascotWidth
        height: hello.mascotHeight
        opacity: greeting.mascotVisible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
    }
    Component {
        id: standInFace
        MascotFaceStandIn {}
    }
}
