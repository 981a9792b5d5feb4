import QtQuick

// The small upper-case caption over the converter's sections and cards.
//   UnitsLabel { text: "Also equals"; color: ps.primary }
Text {
    property string caption
    text: caption.toUpperCase()
    textFormat: Text.PlainText
    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 8
    font.letterSpacing: 1
    opacity: 0.55
}
