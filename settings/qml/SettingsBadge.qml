import QtQuick
import Tindral.Settings

// A small capsule with a word ("Beta") beside a title.
Rectangle {
    property string text
    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: SettingsTheme.fill
    Text {
        id: label
        anchors.centerIn: parent
        text: parent.text
        textFormat: Text.PlainText
        font.pixelSize: 10
        font.bold: true
        color: SettingsTheme.secondaryText
    }
}
