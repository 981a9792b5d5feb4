import QtQuick
import Tindral.Shell
import Tindral.Ui
import Tindral.Home

// A list row: a tinted symbol, a title over a second line, and a trailing value:
//   ProtoMockRow { icon: "cart"; title: "Add-on — Studio"; sub: "Dodo · 3h ago"
//                  trailing: "+$19"; tint: "#8e8e93"; width: parent.width }
Rectangle {
    id: row

    property string icon
    property string title
    property string sub
    property string trailing
    property color tint: "#8e8e93"
    property bool darkMode: true

    ProtoStyle { id: ps; darkMode: row.darkMode }

    implicitWidth: 20 + 8 + Math.max(titleText.implicitWidth, subText.implicitWidth) + 8
                   + trailingText.implicitWidth + 12
    implicitHeight: Math.max(20, texts.implicitHeight) + 8
    radius: 8
    color: ps.withOpacity(ps.primary, 0.04)

    Item {
        id: iconFrame
        x: 6
        width: 20
        height: parent.height
        Symbol {
            anchors.centerIn: parent
            name: row.icon
            color: row.tint
            size: 11
        }
    }
    Column {
        id: texts
        x: iconFrame.x + iconFrame.width + 8
        width: Math.max(0, trailingText.x - 8 - x)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            id: titleText
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: "Geist"; font.pixelSize: 11
            color: ps.primary
        }
        Text {
            id: subText
            width: parent.width
            text: row.sub
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: "Geist"; font.pixelSize: 9
            color: ps.grey
        }
    }
    Text {
        id: trailingText
        x: row.width - 6 - width
        width: Math.min(implicitWidth, row.width * 0.5)
        anchors.verticalCenter: parent.verticalCenter
        text: row.trailing
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10
        color: ps.primary
    }
}
