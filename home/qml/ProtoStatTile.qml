import QtQuick
import Tindral.Ui
import Tindral.Home

// One figure with its caption and a note, on the card surface:
//   ProtoStatTile { label: "Today"; value: "$482"; sub: "+12% mock"; width: 120 }
ProtoCard {
    id: tile

    property string label
    property string value
    property string sub

    ProtoStyle { id: ps; darkMode: tile.darkMode }

    implicitWidth: Math.max(labelText.implicitWidth, valueText.implicitWidth, subText.implicitWidth) + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    Column {
        id: column
        width: parent.width
        spacing: 2
        Text {
            id: labelText
            width: parent.width
            text: tile.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: "Geist"; font.pixelSize: 9
            color: ps.grey
        }
        Text {
            id: valueText
            width: parent.width
            text: tile.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: "Geist"; font.weight: Font.Bold; font.pixelSize: 14
            color: ps.primary
        }
        Text {
            id: subText
            width: parent.width
            text: tile.sub
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: "Geist"; font.pixelSize: 9
            color: ps.primary
        }
    }
}
