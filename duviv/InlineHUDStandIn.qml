import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// Stand-in for the inline system HUD until the HUD tool draws it: inside the closed notch's
// top row, the level's symbol on the left wing and its level bar on the right wing.
Item {
    id: hud

    property var vm: null
    property string type: "volume"
    property real value: 0
    property string icon: ""
    property bool hoverAnimation: false
    property real gestureProgress: 0
    property real closedWidth: 0
    property real closedHeight: 0
    readonly property real wingWidth: 72

    implicitWidth: Math.max(0, closedWidth - 6) + 2 * wingWidth
    implicitHeight: closedHeight

    Symbol {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: hud.icon.length > 0 ? hud.icon
                                   : hud.type === "brightness" ? "sun.max.fill" : "speaker.wave.2.fill"
        color: "white"
        size: 14
    }
    Rectangle {
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: hud.wingWidth - 28
        height: hud.hoverAnimation ? 6 : 4
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.25)
        Rectangle {
            width: parent.width * Math.max(0, Math.min(1, hud.value))
            height: parent.height
            radius: parent.radius
            color: "white"
        }
    }
}
