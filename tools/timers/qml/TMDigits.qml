import QtQuick
import Tindral.Timers

// A text whose digits all take the width of the widest digit, so a running time does not
// jiggle: one cell per character, digits centred in equal cells.
//   TMDigits { text: "12:05"; color: "white"; font.pixelSize: 26; font.weight: Font.Bold }
Row {
    id: digits

    property string text
    property color color: "white"
    property font font
    readonly property real baselineOffset: metrics.ascent
    readonly property real digitWidth: Math.max(metrics.advanceWidth("0"), metrics.advanceWidth("1"),
                                                metrics.advanceWidth("2"), metrics.advanceWidth("3"),
                                                metrics.advanceWidth("4"), metrics.advanceWidth("5"),
                                                metrics.advanceWidth("6"), metrics.advanceWidth("7"),
                                                metrics.advanceWidth("8"), metrics.advanceWidth("9"))

    FontMetrics { id: metrics; font: digits.font }

    Repeater {
        model: digits.text.length
        delegate: Text {
            required property int index
            readonly property string glyph: digits.text.charAt(index)
            readonly property bool isDigit: glyph >= "0" && glyph <= "9"
            width: isDigit ? digits.digitWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: glyph
            textFormat: Text.PlainText
            color: digits.color
            font: digits.font
        }
    }
}
