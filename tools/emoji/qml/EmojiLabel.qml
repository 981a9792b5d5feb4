import QtQuick

// A small caption (given upper case): Geist semibold 8, tracking 1, at 55 %.
Text {
    property color primary: "white"
    textFormat: Text.PlainText
    color: primary
    opacity: 0.55
    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 8; font.letterSpacing: 1
}
