import QtQuick
import Tindral.Settings

// A link that opens in the browser.
Text {
    id: link
    signal clicked()
    textFormat: Text.PlainText
    font.pixelSize: 12
    font.underline: mouse.containsMouse
    color: SettingsTheme.accent
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}
