import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The header search's plain field, laid over a page while the home search field is not
// built: one line of text, Escape dismisses it. Takes the same properties as that field
// (placement, coordinator, query, highlighted, rowHeight, maxVisibleRows) and reports
// `dismissed()`.
Item {
    id: field

    property string placement: "homeHero"
    property var coordinator: null
    property string query: ""
    property int highlighted: 0
    property real rowHeight: 25
    property int maxVisibleRows: 4
    property bool darkMode: true

    signal dismissed()

    implicitWidth: 568
    implicitHeight: 34

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: field.darkMode ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.06)

        Symbol {
            id: glass
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "magnifyingglass"
            color: field.darkMode ? Qt.rgba(1, 1, 1, 0.5) : Qt.rgba(0, 0, 0, 0.5)
            size: 14
        }
        TextInput {
            id: input
            anchors.left: glass.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: field.query
            onTextEdited: field.query = text
            color: field.darkMode ? "white" : "black"
            font.pixelSize: 14
            clip: true
            focus: true
            Keys.onEscapePressed: field.dismissed()

            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: input.text.length === 0
                text: "Search"
                textFormat: Text.PlainText
                color: field.darkMode ? Qt.rgba(1, 1, 1, 0.35) : Qt.rgba(0, 0, 0, 0.35)
                font: input.font
            }
        }
    }
}
