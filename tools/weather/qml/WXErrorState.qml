import QtQuick
import Tindral.Shell
import Tindral.Ui
import Tindral.Weather

// In place of the forecast while the store reports an error: what happened and two ways out.
Item {
    id: root
    property string symbol
    property string title
    property string message
    signal retry()
    signal search()

    Column {
        anchors.centerIn: parent
        spacing: 8
        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.symbol
            size: 26
            // Breathes on the page's beat, on the sky's steps (five a second): the page then
            // draws no frames of its own for it.
            WeatherPlaceholderPulse {
                id: pulse
                running: root.visible
                low: 0.45
                halfPeriod: 0.8
                rate: 5
            }
            opacity: pulse.value
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.message
            color: Qt.rgba(1, 1, 1, 0.75)
            font.pixelSize: 11
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            topPadding: 4
            HomeTileButtonStyle {
                onClicked: root.retry()
                contentItem: Rectangle {
                    implicitWidth: retryText.implicitWidth + 24
                    implicitHeight: 26
                    radius: 13
                    color: Qt.rgba(1, 1, 1, 0.2)
                    Text { id: retryText; anchors.centerIn: parent; text: "Try Again"; color: "white"; font.pixelSize: 11; font.weight: Font.DemiBold }
                }
            }
            HomeTileButtonStyle {
                onClicked: root.search()
                contentItem: Rectangle {
                    implicitWidth: chooseRow.implicitWidth + 24
                    implicitHeight: 26
                    radius: 13
                    color: "white"
                    Row {
                        id: chooseRow
                        anchors.centerIn: parent
                        spacing: 4
                        Symbol { anchors.verticalCenter: parent.verticalCenter; name: "magnifyingglass"; size: 11; color: "black" }
                        Text { anchors.verticalCenter: parent.verticalCenter; text: "Choose City"; color: "black"; font.pixelSize: 11; font.weight: Font.DemiBold }
                    }
                }
            }
        }
    }
}
