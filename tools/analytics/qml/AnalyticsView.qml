import QtQuick
import Tindral.Analytics

// The analytics page while it is a plain list: the provider and site, what it still needs, and
// its headline values. Everything shown comes from AnalyticsPlaceholderModel.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false

    implicitWidth: 620
    implicitHeight: column.implicitHeight + 16

    AnalyticsPlaceholderModel {
        id: pm
    }
    Component.onCompleted: if (!page.isDuvivMeasuring) pm.appear()
    Component.onDestruction: pm.disappear()

    Column {
        id: column
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 6

        Row {
            spacing: 8
            Text {
                text: pm.title
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                visible: pm.liveText.length > 0
                text: pm.liveText
                textFormat: Text.PlainText
                color: "#5ad17a"
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Text {
            visible: pm.setupText.length > 0
            text: pm.setupText
            textFormat: Text.PlainText
            color: "#bbbbbb"
            font.pixelSize: 13
        }
        Repeater {
            model: pm.lines
            Text {
                required property string modelData
                text: modelData
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 13
            }
        }
    }
}
