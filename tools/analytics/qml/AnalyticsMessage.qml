import QtQuick
import Tindral.Ui
import Tindral.Analytics
import Tindral.Shell

// A centred message with a symbol, a title, a line of text and one action.
Item {
    id: box
    property string icon
    property string title
    property string message
    property string actionTitle
    signal action()

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 380)
        spacing: 6
        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: box.icon
            size: 18
            color: AnalyticsStyle.fallColor
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: box.title
            textFormat: Text.PlainText
            font.family: "Geist"
            font.weight: Font.DemiBold
            font.pixelSize: 13
            color: PanelPalette.primary
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: box.message
            textFormat: Text.PlainText
            font.family: "Geist"
            font.pixelSize: 10
            color: "gray"
        }
        AnalyticsButton {
            visible: box.actionTitle.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            title: box.actionTitle
            onClicked: box.action()
        }
    }
}
