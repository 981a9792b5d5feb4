import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// The unit menu of a conversion card: a capsule with the unit's symbol and a chevron that
// opens the category's units; the card's unit carries a checkmark.
Item {
    id: picker

    property string symbol
    property var choices: []
    property bool onDark: false
    property bool darkMode: true
    signal picked(string symbol)

    ProtoStyle { id: ps; darkMode: picker.darkMode }

    implicitWidth: capsule.width
    implicitHeight: 18

    Rectangle {
        id: capsule
        objectName: "unitPicker"
        width: pickerRow.implicitWidth + 14
        height: 18
        radius: 9
        color: Qt.rgba(0.56, 0.56, 0.58, picker.onDark ? 0.35 : 0.18)
        Row {
            id: pickerRow
            anchors.centerIn: parent
            spacing: 3
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: picker.symbol
                textFormat: Text.PlainText
                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 10
                color: picker.onDark ? ps.windowBackground : ps.primary
            }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.down"; size: 7
                color: picker.onDark ? ps.windowBackground : ps.primary
            }
        }
        TapHandler { onTapped: menu.popup(capsule, 0, capsule.height + 2) }
    }

    Menu {
        id: menu
        Repeater {
            model: picker.choices
            delegate: MenuItem {
                required property var modelData
                text: modelData.text
                checkable: true
                checked: modelData.checked
                onTriggered: picker.picked(modelData.symbol)
            }
        }
    }
}
