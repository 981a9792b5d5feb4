import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// Stand-in for the wellness peek under the closed notch until the wellness engine exists:
// the nudge's symbol.
Item {
    id: peek
    property string icon: ""

    implicitWidth: symbol.width
    implicitHeight: symbol.height

    Symbol {
        id: symbol
        anchors.horizontalCenter: parent.horizontalCenter
        name: peek.icon.length > 0 ? peek.icon : "leaf"
        color: "white"
        size: 16
    }
}
