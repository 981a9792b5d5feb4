import QtQuick

// A countdown whose digits sit in cells of one width, so that the text does not shift as
// the digits change ("12:05", "1:11").
Row {
    id: digits

    property string text: ""
    property color color: "white"
    property real pixelSize: 15
    property int weight: Font.DemiBold

    TextMetrics {
        id: widest
        font.pixelSize: digits.pixelSize
        font.weight: digits.weight
        text: "0"
    }

    // One cell per character, kept while the length stays: only the glyphs change.
    Repeater {
        model: digits.text.length
        delegate: Text {
            required property int index
            readonly property string character: digits.text.charAt(index)
            width: /[0-9]/.test(character) ? Math.ceil(widest.advanceWidth) : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: character
            textFormat: Text.PlainText
            color: digits.color
            font.pixelSize: digits.pixelSize
            font.weight: digits.weight
        }
    }
}
