import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// Stand-in for the level indicator under the closed notch until the HUD tool draws it:
// the peek's symbol and a level bar across the row. Dragging along the bar sends the new
// level back (the slider knob shows only with `showSlider`).
Item {
    id: indicator

    property var vm: null
    property string eventType: "volume"
    property real value: 0
    property string icon: ""
    property bool showSlider: false
    // Called with the new level (0…1 from the bar; the receiver clamps).
    property var sendEventBack: function(level) {}

    implicitWidth: 160
    implicitHeight: 20

    function symbolName() {
        if (icon.length > 0)
            return icon
        switch (eventType) {
        case "brightness": return "sun.max.fill"
        case "backlight": return "light.max"
        case "mic": return "mic.fill"
        case "download": return "arrow.down"
        default: return value <= 0 ? "speaker.slash.fill" : "speaker.wave.2.fill"
        }
    }

    Symbol {
        id: symbol
        anchors.verticalCenter: parent.verticalCenter
        name: indicator.symbolName()
        color: "white"
        size: 14
    }
    Rectangle {
        id: track
        anchors.left: symbol.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 6
        radius: 3
        color: Qt.rgba(1, 1, 1, 0.2)

        Rectangle {
            width: track.width * Math.max(0, Math.min(1, indicator.value))
            height: parent.height
            radius: parent.radius
            color: "white"
        }
        Rectangle {
            visible: indicator.showSlider
            x: track.width * Math.max(0, Math.min(1, indicator.value)) - width / 2
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            radius: 6
            color: "white"
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -6
            onPressed: (mouse) => indicator.sendEventBack((mouse.x - 6) / track.width)
            onPositionChanged: (mouse) => indicator.sendEventBack((mouse.x - 6) / track.width)
        }
    }
}
