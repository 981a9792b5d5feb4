import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// A capsule with a symbol (or the pulsing dot, or a grey dot) and a short text.
Rectangle {
    id: chip
    property string symbol: ""
    property color symbolColor: PanelPalette.faded(PanelPalette.primary, 0.85)
    property string text: ""
    property bool pulse: false
    // The pulsing dot's halo (the page's model steps it).
    property real haloScale: 1
    property real haloOpacity: 0
    // A count whose digits roll when it changes (the streak); the symbol bounces with it.
    property bool rolls: false
    readonly property color accent: Qt.rgba(0.851, 0.467, 0.341, 1)

    height: 20
    implicitWidth: row.implicitWidth + 16
    width: implicitWidth
    radius: 10
    color: PanelPalette.tertiaryFill

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        ClaudePulseDot {
            visible: chip.symbol.length === 0
            anchors.verticalCenter: parent.verticalCenter
            accent: chip.pulse ? chip.accent : "gray"
            haloScale: chip.haloScale
            haloOpacity: chip.pulse ? chip.haloOpacity : 0
        }
        Symbol {
            id: symbolItem
            visible: chip.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: chip.symbol
            size: 8
            color: chip.symbolColor
        }
        NumericText {
            visible: chip.rolls
            anchors.verticalCenter: parent.verticalCenter
            text: chip.rolls ? chip.text : ""
            response: 0.35; dampingFraction: 0.85
            font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
            color: PanelPalette.faded(PanelPalette.primary, 0.85)
        }
        Text {
            visible: !chip.rolls
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            width: Math.min(implicitWidth, 180)
            font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
            color: PanelPalette.faded(PanelPalette.primary, 0.85)
        }
    }
    SequentialAnimation {
        id: bounce
        NumberAnimation { target: symbolItem; property: "scale"; to: 1.3; duration: 120; easing.type: Easing.OutCubic }
        NumberAnimation { target: symbolItem; property: "scale"; to: 1; duration: Spring.durationMs(0.3, 0.5); easing: Spring.easing(0.3, 0.5) }
    }
    onTextChanged: if (chip.rolls && chip.symbol.length > 0) bounce.restart()
}
