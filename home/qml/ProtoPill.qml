import QtQuick
import Tindral.Ui
import Tindral.Home

// A capsule label; a selected one is an inverted solid capsule:
//   ProtoPill { text: "Stripe"; selected: true; darkMode: page.darkMode }
Rectangle {
    id: pill

    property string text
    property bool selected: false
    property bool darkMode: true

    ProtoStyle { id: ps; darkMode: pill.darkMode }

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: selected ? ps.primary : ps.tertiaryFill

    Text {
        id: label
        anchors.centerIn: parent
        text: pill.text
        textFormat: Text.PlainText
        font.pixelSize: 10
        font.weight: pill.selected ? Font.DemiBold : Font.Normal
        color: pill.selected ? ps.windowBackground : ps.primary
    }
}
