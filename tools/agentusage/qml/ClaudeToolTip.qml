import QtQuick
import QtQuick.Controls

// A tooltip whose text is shown as it stands: project names and model names come from the
// agent's files, and markup in them must not be rendered or fetched.
ToolTip {
    id: tip
    delay: 500
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font.family: "Geist"
        font.pixelSize: 11
        color: tip.palette.toolTipText
    }
}
