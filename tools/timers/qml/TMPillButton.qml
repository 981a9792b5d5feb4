import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Timers

// A live panel's capsule button: the title in the tint on a capsule of the tint at 14 %
// (26 % while hovered), 66 by 28 points.
//   TMPillButton { title: "Pause"; tint: accent; onClicked: … }
TMLiftStyle {
    id: control

    property string title
    property color tint: "white"

    width: 66
    height: 28
    Accessible.role: Accessible.Button
    Accessible.name: title

    contentItem: Rectangle {
        implicitWidth: 66
        implicitHeight: 28
        radius: height / 2
        color: Qt.rgba(control.tint.r, control.tint.g, control.tint.b, control.hovered ? 0.26 : 0.14)
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }

        Text {
            anchors.centerIn: parent
            text: control.title
            textFormat: Text.PlainText
            color: control.tint
            font.family: "Geist"
            font.weight: Font.DemiBold
            font.pixelSize: 11
        }
    }
}
