import QtQuick
import QtQuick.Controls

// A tooltip whose text is always plain text (names may come from stored lists).
ToolTip {
    id: tip
    delay: 600
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        color: "white"
        font.family: "Geist"; font.pixelSize: 10
    }
    background: Rectangle { color: "#E6202020"; radius: 5 }
}
