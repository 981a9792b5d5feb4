import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Clipboard

// A link's site icon, or the host's first letter on a blue tile until the icon is there.
Item {
    id: favicon

    property var model
    property string url
    property string letter
    readonly property color linkBlue: Qt.rgba(0.38, 0.76, 1.0, 1)

    width: 36
    height: 36

    ClipPicture {
        id: picture
        anchors.fill: parent
        image: favicon.model ? (favicon.model.faviconRevision, favicon.model.favicon(favicon.url)) : none
        opacity: hasImage ? 1 : 0
        scale: hasImage ? 1 : 0.6
        Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.4, 0.8); easing: Spring.easing(0.4, 0.8) } }
        Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.4, 0.8); easing: Spring.easing(0.4, 0.8) } }
    }
    Rectangle {
        anchors.fill: parent
        radius: 9
        visible: !picture.hasImage
        color: Qt.rgba(favicon.linkBlue.r, favicon.linkBlue.g, favicon.linkBlue.b, 0.18)
        Text {
            anchors.centerIn: parent
            text: favicon.letter
            textFormat: Text.PlainText
            color: favicon.linkBlue
            font.family: "Geist"
            font.weight: Font.Bold
            font.pixelSize: 17
        }
    }
}
