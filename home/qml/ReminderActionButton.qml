import QtQuick
import Tindral.Platform
import Tindral.Ui
import Tindral.Home

// An inverted pill with a short title.
HomeTileButtonStyle {
    id: button
    property string title
    Accessible.name: title
    contentItem: Rectangle {
        implicitWidth: label.implicitWidth + 14
        implicitHeight: 18
        radius: 9
        antialiasing: true
        color: PanelPalette.primary
        Text {
            id: label
            anchors.centerIn: parent
            text: button.title
            textFormat: Text.PlainText
            color: PanelPalette.windowBackground
            font.family: "Geist"
            font.weight: Font.DemiBold
            font.pixelSize: 10
        }
    }
}
