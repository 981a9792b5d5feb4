import QtQuick
import Tindral.Platform
import Tindral.Emoji

// A skin-tone swatch: ✋ in one tone over the row's one sliding highlight; the hand grows
// while selected (1.12) or hovered (1.15).
EmojiButton {
    id: control

    property string swatch
    property bool selected: false

    implicitHeight: 24
    contentItem: Item {
        implicitHeight: 24
        Text {
            anchors.centerIn: parent
            text: EmojiGlyphs.drawn(control.swatch)
            textFormat: Text.PlainText
            font.family: "Noto Color Emoji"
            font.pixelSize: 13
            scale: control.selected ? 1.12 : control.hovered ? 1.15 : 1
            Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.25, 0.6); easing: Spring.easing(0.25, 0.6) } }
        }
    }
}
