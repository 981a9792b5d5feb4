import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Hud

// The closed notch widened for a level peek: the symbol and the name of what changed on
// the left wing, a black block over the camera housing, and the draggable bar with
// "muted" or the percentage on the right wing. Rules: LevelIndicatorModel and
// InlineHUDLayout.
//   InlineHUD { type: "volume"; value: 0.4; closedWidth: 200; closedHeight: 32 }
Item {
    id: hud

    property var vm: null
    property string type: "volume"
    property real value: 0
    property string icon: ""
    property bool hoverAnimation: false
    property real gestureProgress: 0
    property real closedWidth: 0
    property real closedHeight: 0
    // The notch's current height (the closed height while closed).
    property real duvivHeight: vm && vm.duvivSize ? vm.duvivSize.height : closedHeight

    implicitWidth: layout.wingWidth * 2 + layout.middleWidth + 2 * row.spacing
    implicitHeight: layout.rowHeight

    Setting { id: showPercentage; key: "showClosedDuvivHUDPercentage" }

    LevelIndicatorModel {
        id: model
        form: "inlineHUD"
        type: hud.type
        value: hud.value
        icon: hud.icon
        showPercentage: showPercentage.value === true
    }
    InlineHUDLayout {
        id: layout
        hovering: hud.hoverAnimation
        gestureProgress: hud.gestureProgress
        closedWidth: hud.closedWidth
        closedHeight: hud.closedHeight
        duvivHeight: hud.duvivHeight
    }
    LevelPeekControl { id: peek }

    Row {
        id: row
        height: layout.rowHeight
        spacing: 8

        // Left wing: symbol and name.
        Item {
            width: layout.wingWidth
            height: layout.leftWingHeight
            anchors.verticalCenter: parent.verticalCenter
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: 12
                spacing: 5
                Item {
                    width: 20
                    height: 15
                    anchors.verticalCenter: parent.verticalCenter
                    Symbol {
                        visible: name.length > 0
                        x: hud.type === "volume" ? 0 : (parent.width - width) / 2
                        anchors.verticalCenter: parent.verticalCenter
                        name: model.symbol
                        color: "white"
                        size: 15
                        opacity: model.symbolDimmed ? 0.6 : 1
                        scale: model.symbolDimmed ? 0.85 : 1
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.label
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    maximumLineCount: 1
                }
            }
        }

        // The camera housing.
        Rectangle {
            width: layout.middleWidth
            height: layout.rowHeight
            color: "black"
        }

        // Right wing: the bar and its text, or the microphone's state.
        Item {
            width: layout.wingWidth
            height: layout.rightWingHeight
            anchors.verticalCenter: parent.verticalCenter
            Text {
                visible: !model.showsBar
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                text: model.micText
                textFormat: Text.PlainText
                color: "#8e8e93"
                font.pixelSize: 11
                font.weight: Font.Medium
            }
            Row {
                visible: model.showsBar
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                DraggableProgressBar {
                    width: parent.parent.width - 4 - (trailing.visible ? trailing.implicitWidth + parent.spacing : 0)
                    height: 12
                    anchors.verticalCenter: parent.verticalCenter
                    value: hud.value
                    onMoved: (level) => peek.dragTo(level)
                }
                Text {
                    id: trailing
                    visible: text.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.trailingText
                    textFormat: Text.PlainText
                    color: "#8e8e93"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
            }
        }
    }
}
