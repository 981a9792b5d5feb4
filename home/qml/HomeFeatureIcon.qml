import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Home

// A tool's icon: its glyph on a rounded tile in the tool's colours.
Item {
    id: icon
    property string view
    property real size: 30

    implicitWidth: size
    implicitHeight: size

    DuvivFeatureIcon { id: model; view: icon.view; size: icon.size }

    Rectangle {
        anchors.centerIn: parent
        width: model.tileSide
        height: model.tileSide
        radius: model.cornerRadius
        antialiasing: true
        gradient: Gradient {
            GradientStop { position: 0; color: model.gradientTop }
            GradientStop { position: 1; color: model.gradientBottom }
        }
        Text {
            visible: model.glyphIsEmoji
            anchors.centerIn: parent
            text: model.glyphText
            textFormat: Text.PlainText
            font.pixelSize: model.glyphPointSize
        }
        Symbol {
            visible: !model.glyphIsEmoji
            anchors.centerIn: parent
            name: model.symbol
            color: "white"
            size: model.glyphPointSize
        }
    }
}
