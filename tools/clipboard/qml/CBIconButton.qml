import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// A small round button over a card: a symbol on a frosted circle with a hairline ring.
HomeTileButtonStyle {
    id: button

    property string symbolName
    property string help

    contentItem: Item {
        implicitWidth: 22
        implicitHeight: 22
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: PanelPalette.faded(PanelPalette.panelBackground, 0.72)
            border.width: 0.5
            border.color: PanelPalette.faded(PanelPalette.primary, button.hovered ? 0.25 : 0.1)
        }
        Symbol {
            anchors.centerIn: parent
            name: button.symbolName
            color: PanelPalette.primary
            size: 9
        }
    }
}
