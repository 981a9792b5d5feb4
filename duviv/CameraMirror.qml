import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The camera mirror: the live picture of the shared camera manager's capture session,
// flipped like a mirror and cut to the shape the setting "mirrorShape" names (rounded
// rectangle or circle). Before the first picture, or with no session, the shape shows
// the camera symbol on a dark fill.
//   CameraMirror { width: 120; height: 120 }
Item {
    id: mirror

    // The camera manager whose published preview is shown (the shared one by default).
    property var manager: WebcamManager
    property real cornerRadius: 12
    readonly property bool showing: surface.hasFrame
    readonly property bool circular: surface.circular

    implicitWidth: 120
    implicitHeight: 120

    CameraMirrorSurface {
        id: surface
        anchors.fill: parent
        source: mirror.manager ? mirror.manager.previewLayer : null
        cornerRadius: mirror.cornerRadius
    }

    Symbol {
        anchors.centerIn: parent
        visible: !surface.hasFrame
        name: "web.camera"
        color: "#8e8e93"
        size: Math.min(24, Math.min(mirror.width, mirror.height) / 3)
    }
}
