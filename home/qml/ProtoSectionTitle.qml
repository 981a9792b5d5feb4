import QtQuick
import Tindral.Home

// The small upper-case caption above a group of rows:
//   ProtoSectionTitle { text: "Transactions — mock"; width: parent.width }
Text {
    property bool darkMode: true

    width: parent ? parent.width : implicitWidth
    textFormat: Text.PlainText
    font.family: "Geist"
    font.weight: Font.DemiBold
    font.pixelSize: 10
    font.capitalization: Font.AllUppercase
    color: "#8e8e93"
    horizontalAlignment: Text.AlignLeft
    elide: Text.ElideRight
}
