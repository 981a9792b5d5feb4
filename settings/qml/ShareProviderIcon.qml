import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Settings

// A share target's picture at 16 by 16, or the share symbol when it has none.
Item {
    property string image
    implicitWidth: 16
    implicitHeight: 16
    Image {
        anchors.fill: parent
        visible: parent.image.length > 0
        source: parent.image
        fillMode: Image.PreserveAspectFit
        sourceSize: Qt.size(32, 32)
        asynchronous: false
    }
    Symbol {
        anchors.centerIn: parent
        visible: parent.image.length === 0
        name: "square.and.arrow.up"
        size: 14
        color: SettingsTheme.accent
    }
}
