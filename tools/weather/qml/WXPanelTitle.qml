import QtQuick
import Tindral.Shell

// A section title: symbol and text over a hairline.
Item {
    id: root
    property string icon
    property string text
    property bool uppercase: false

    implicitHeight: row.implicitHeight + 4
    implicitWidth: row.implicitWidth

    Row {
        id: row
        spacing: 4
        width: parent.width
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 8
            color: Qt.rgba(1, 1, 1, root.uppercase ? 0.6 : 0.85)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 12
            text: root.uppercase ? root.text.toUpperCase() : root.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Qt.rgba(1, 1, 1, root.uppercase ? 0.6 : 0.85)
            font.pixelSize: root.uppercase ? 9 : 10
            font.weight: root.uppercase ? Font.DemiBold : Font.Medium
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        y: row.height + 4 - 0.5
        height: 0.5
        color: Qt.rgba(1, 1, 1, 0.14)
    }
}
