import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Hud

// The level row under the closed notch: the symbol of the level peek, then its draggable
// bar with the percentage (while "showClosedDuvivHUDPercentage" is on) or, for the
// microphone, "Mic muted"/"Mic unmuted". A drag writes the level into the peek (which keeps
// it up) and hands it to `sendEventBack`. Rules: LevelIndicatorModel.
//   SystemEventIndicatorModifier { eventType: "volume"; value: 0.4; sendEventBack: … }
Item {
    id: indicator

    property var vm: null
    property string eventType: "volume"
    property real value: 0
    property string icon: ""
    // Changes nothing: the bar is always drawn and draggable.
    property bool showSlider: false
    property var sendEventBack: function(level) {}

    implicitWidth: 200
    implicitHeight: 20

    Setting { id: showPercentage; key: "showClosedDuvivHUDPercentage" }

    LevelIndicatorModel {
        id: model
        form: "sneakPeek"
        type: indicator.eventType
        value: indicator.value
        icon: indicator.icon
        showPercentage: showPercentage.value === true
    }
    LevelPeekControl { id: peek }

    Row {
        anchors.fill: parent
        spacing: 14

        Item {
            id: slot
            width: 20
            height: 15
            anchors.verticalCenter: parent.verticalCenter
            Symbol {
                visible: name.length > 0
                x: indicator.eventType === "volume" ? 0 : (parent.width - width) / 2
                anchors.verticalCenter: parent.verticalCenter
                name: model.symbol
                color: "white"
                size: 16
                opacity: model.symbolDimmed ? 0.6 : 1
                scale: model.symbolDimmed ? 0.85 : 1
            }
        }

        Text {
            visible: !model.showsBar
            width: parent.width - slot.width - parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: model.micText
            textFormat: Text.PlainText
            color: "#8e8e93"
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        DraggableProgressBar {
            visible: model.showsBar
            width: parent.width - slot.width - parent.spacing
                   - (percent.visible ? percent.width + parent.spacing : 0)
            height: 15
            anchors.verticalCenter: parent.verticalCenter
            value: indicator.value
            onMoved: (level) => {
                peek.writeLevel(level)
                indicator.sendEventBack(level)
            }
        }

        Text {
            id: percent
            // The setting itself, not the model's copy of it: read while the row is being
            // made, the copy's binding would run and announce the model changed under this one.
            visible: model.showsBar && showPercentage.value === true
            width: 35
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            text: model.percentageText
            color: "white"
            font.pixelSize: 12
            font.weight: Font.Medium
        }
    }
}
