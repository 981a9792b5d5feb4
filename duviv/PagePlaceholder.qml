import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// Stands in for a page of the open panel that is not built yet: the page's symbol and
// title, quietly, in the middle of the page area. Reports a modest natural height so the
// panel fits around it like around any page.
Item {
    id: placeholder

    property string page
    property string title
    property string symbol
    property bool darkMode: true
    property bool isDuvivMeasuring: false

    readonly property color muted: darkMode ? Qt.rgba(1, 1, 1, 0.42) : Qt.rgba(0, 0, 0, 0.42)

    implicitWidth: 568
    implicitHeight: 150

    Column {
        anchors.centerIn: parent
        spacing: 10

        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: placeholder.symbol
            color: placeholder.muted
            size: 28
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: placeholder.title
            textFormat: Text.PlainText
            color: placeholder.muted
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }
}
