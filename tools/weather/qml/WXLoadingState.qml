import QtQuick
import Tindral.Weather

// The card before any forecast: placeholder blocks breathing between full and 55 % opacity.
Item {
    id: root
    Accessible.name: "Loading weather"
    Accessible.role: Accessible.Animation

    component Block: Rectangle { radius: 9; color: Qt.rgba(1, 1, 1, 0.16) }

    // The blocks' whole swing is about 18 levels of grey: five steps a second (with the
    // sky's) change them by about four, and each repaints most of the card.
    WeatherPlaceholderPulse {
        id: pulse
        running: root.visible
        rate: 5
    }
    opacity: pulse.value

    Row {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        Item {
            width: 170
            height: parent.height
            Column {
                spacing: 8
                Block { width: 90; height: 12 }
                Block { width: 80; height: 48 }
                Block { width: 110; height: 12 }
            }
            Column {
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 6
                Repeater {
                    model: 2
                    Row {
                        spacing: 6
                        Block { width: 82; height: 36 }
                        Block { width: 82; height: 36 }
                    }
                }
            }
        }
        Column {
            width: parent.width - 170 - 12
            height: parent.height
            spacing: 8
            Block { width: parent.width; height: 92 }
            Block { width: parent.width; height: parent.height - 92 - 8 }
        }
    }
}
