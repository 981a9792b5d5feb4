import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Hud

// The open panel's level indicator: a small black capsule with the symbol of the level
// peek and its draggable bar and percentage (or "Muted"/"Unmuted" for the microphone). The
// rules live in OpenDuvivHUDModel; this file only lays out and draws.
//   OpenDuvivHUD { type: "volume"; value: 0.4; icon: ""; showPercentage: true }
Item {
    id: hud

    property alias type: model.type
    property alias value: model.value
    property alias icon: model.icon
    property alias showPercentage: model.showPercentage

    implicitWidth: content.implicitWidth + 20
    implicitHeight: content.implicitHeight + 12

    OpenDuvivHUDModel { id: model }
    LevelPeekControl { id: peek }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "black"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8

        Item {
            width: 20
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            Symbol {
                anchors.centerIn: parent
                name: model.symbol
                color: "white"
                size: 14
            }
        }

        Text {
            visible: !model.showsBar
            anchors.verticalCenter: parent.verticalCenter
            text: model.micText
            color: "white"
            font.pixelSize: 13
            font.weight: Font.Medium
        }

        // The level bar: a drag sets the level of the peek and applies it.
        DraggableProgressBar {
            visible: model.showsBar
            width: model.barWidth
            height: 12
            anchors.verticalCenter: parent.verticalCenter
            value: hud.value
            onMoved: (level) => peek.dragTo(level)
        }

        Text {
            visible: model.showsPercentageText
            width: 35
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: model.percentageText
            color: "#8e8e93"
            font.pixelSize: 12
            font.weight: Font.Medium
        }
    }
}
