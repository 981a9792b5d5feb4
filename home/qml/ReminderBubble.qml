import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Home

// A reminder line: its symbol, up to two lines of text, then the buttons given as children.
Rectangle {
    id: bubble
    property string icon
    property string text
    default property alias actions: buttons.data

    implicitHeight: Math.max(30, Math.max(label.implicitHeight, buttons.implicitHeight) + 12)
    radius: 10
    antialiasing: true
    color: PanelPalette.faded(PanelPalette.primary, 0.07)

    Symbol {
        id: symbol
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        name: bubble.icon
        color: PanelPalette.primary
        size: 11
    }
    Text {
        id: label
        anchors.left: symbol.right
        anchors.leftMargin: 7
        anchors.right: buttons.left
        anchors.rightMargin: buttons.children.length > 0 ? 7 : 0
        anchors.verticalCenter: parent.verticalCenter
        text: bubble.text
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: PanelPalette.primary
        font.family: "Geist"
        font.pixelSize: 10
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 7
    }
}
