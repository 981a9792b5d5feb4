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

    Repeater {
        model: digits.text.split("")
        delegate: Text {
            required property string modelData
            width: /[0-9]/.test(modelData) ? Math.ceil(widest.advanceWidth) : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: modelData
            textFormat: Text.PlainText
            color: digits.color
            font.pixelSize: digits.pixelSize
            font.weight: digits.weight
        }
    }
}
