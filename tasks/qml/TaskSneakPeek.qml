import QtQuick
import Tindral.Shell
import Tindral.Tasks

// The one-line task peek under the closed notch: the peek's symbol and its text, in gray,
// at most 240 points wide.
Item {
    id: peek
    property string icon: ""

    TaskPeekModel { id: model }

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Symbol {
            id: symbol
            anchors.verticalCenter: parent.verticalCenter
            name: model.symbolFor(peek.icon)
            color: "#8e8e93"
            size: 14
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 240 - symbol.width - row.spacing)
            text: model.text
            textFormat: Text.PlainText
            color: "#8e8e93"
            font.family: "Geist"
            font.weight: Font.Medium
            font.pixelSize: 12
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
