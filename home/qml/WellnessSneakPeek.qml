import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Home

// The closed notch's wellness peek: the peek's symbol and the current reminder's short
// line, in gray, one line, at most 220 wide.
Item {
    id: peek
    property string icon

    implicitWidth: Math.min(220, line.implicitWidth)
    implicitHeight: line.implicitHeight

    Row {
        id: line
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: peek.icon.length > 0 ? peek.icon : "heart.fill"
            color: "gray"
            size: 12
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 220 - 18)
            text: WellnessNudgeEngine.hasCurrent ? WellnessNudgeEngine.shortText : "Take a short break"
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: "gray"
            font.family: "Geist"
            font.weight: Font.Medium
            font.pixelSize: 12
        }
    }
}
