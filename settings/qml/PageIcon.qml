import QtQuick
import Tindral.Platform
import Tindral.Shell

// A page's icon as the notch draws it: its glyph on a small tile in the page's colours.
Item {
    id: icon
    property string view
    property real size: 20
    implicitWidth: size
    implicitHeight: size

    DuvivFeatureIcon { id: tile; view: icon.view; size: icon.size }

    Rectangle {
        anchors.centerIn: parent
        width: tile.tileSide
        height: tile.tileSide
        radius: tile.cornerRadius
        antialiasing: true
        gradient: Gradient {
            GradientStop { position: 0; color: tile.gradientTop }
            GradientStop { position: 1; color: tile.gradientBottom }
        }
        Text {
            visible: tile.glyphIsEmoji
            anchors.centerIn: parent
            text: tile.glyphText
            textFormat: Text.PlainText
            font.pixelSize: tile.glyphPointSize
        }
        Symbol {
            visible: !tile.glyphIsEmoji
            anchors.centerIn: parent
            name: tile.symbol
            color: "white"
            size: tile.glyphPointSize
        }
    }
}
