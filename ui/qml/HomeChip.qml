import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// A pill-shaped toggle chip, 24 high, as wide as its label. Active reads inverted: a full
// primary capsule with window-background text. The caller decides `active` and handles the
// tap (the chip sits inside its button). The label: `symbol` and `text`, or any items given
// as children (they should use `labelColor` and `labelFont`).
Item {
    id: chip

    property bool active: false
    property string symbol
    property string text
    readonly property bool hovering: hover.hovered
    readonly property color labelColor: active ? PanelPalette.windowBackground : PanelPalette.primary
    // Set part by part (a font made by a script call costs every chip a binding).
    property font labelFont
    labelFont.family: "Geist"
    labelFont.weight: Font.Medium
    labelFont.pixelSize: 10
    default property alias label: row.data

    implicitWidth: row.implicitWidth + 18
    implicitHeight: 24

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: chip.active ? PanelPalette.primary
                           : PanelPalette.faded(PanelPalette.primary, chip.hovering ? 0.12 : 0.07)
        Behavior on color {
            enabled: !chip.active
            ColorAnimation { duration: 150; easing.type: Easing.OutQuad }
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        Symbol {
            visible: chip.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: chip.symbol
            color: chip.labelColor
            size: 10
        }
        Text {
            visible: chip.text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            color: chip.labelColor
            font: chip.labelFont
        }
    }

    HoverHandler { id: hover }

    containmentMask: RoundedHitShape {
        width: chip.width
        height: chip.height
        radius: chip.height / 2
    }
}
