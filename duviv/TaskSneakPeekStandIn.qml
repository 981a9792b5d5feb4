import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// Stand-in for the task peek under the closed notch until the tasks tool draws it: the
// notice's symbol and the focused task's title.
Item {
    id: peek
    property string icon: ""
    property string title: ""

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: peek.icon.length > 0 ? peek.icon : "checklist"
            color: "white"
            size: 14
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, peek.width - 22))
            text: peek.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 13
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
