import QtQuick
import Tindral.Platform
import QtQuick.Controls
import Tindral.Shell

// Four cells: the range's totals with their change against the period before.
Rectangle {
    id: strip
    property var cells: []
    // The page's entrance flag: the deltas fade in 0.35 s after the numbers start rolling.
    property bool appeared: true
    property color primary: "white"
    property color green
    property color red

    radius: 14
    color: Qt.rgba(primary.r, primary.g, primary.b, 0.045)
    border.width: 0.5
    border.color: Qt.rgba(primary.r, primary.g, primary.b, 0.06)

    Row {
        anchors.fill: parent
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        // By count: a new list of the same length updates the cells in place, so only the
        // texts that changed are drawn again (and only their digits roll).
        Repeater {
            model: strip.cells.length
            Item {
                readonly property var cell: strip.cells[index]
                width: strip.width / 4
                height: parent.height
                Rectangle {
                    visible: index > 0
                    width: 0.5
                    y: 4; height: parent.height - 8
                    color: Qt.rgba(strip.primary.r, strip.primary.g, strip.primary.b, 0.08)
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 3; anchors.rightMargin: 3
                    radius: 9
                    color: Qt.rgba(strip.primary.r, strip.primary.g, strip.primary.b, cellHover.hovered ? 0.04 : 0)
                    Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
                }
                HoverHandler { id: cellHover }
                ClaudeToolTip { visible: cellHover.hovered; delay: 700; text: cell.tooltip }
                Column {
                    x: 13
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    Text {
                        text: cell.label
                        textFormat: Text.PlainText
                        font.family: "Geist Mono"; font.pixelSize: 8; font.weight: Font.Medium; font.letterSpacing: 0.6
                        color: "gray"
                    }
                    Row {
                        spacing: 5
                        // The number's changed digits roll (from zero on the entrance, to the new
                        // range's value on a switch).
                        NumericText {
                            objectName: "statValue"
                            text: cell.value
                            response: 0.7; dampingFraction: 0.9
                            font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 20
                            color: strip.primary
                        }
                        Row {
                            visible: cell.hasDelta
                            anchors.baseline: parent.children[0].baseline
                            opacity: strip.appeared ? 1 : 0
                            Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 350 } NumberAnimation { duration: 300; easing.type: Easing.OutCubic } } }
                            spacing: 1
                            readonly property color tint: cell.neutralDelta ? "gray" : (cell.deltaUp ? strip.green : strip.red)
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: cell.deltaUp ? "arrow.up.right" : "arrow.down.right"
                                size: 7
                                color: parent.tint
                            }
                            NumericText {
                                text: cell.delta
                                response: 0.5; dampingFraction: 0.85
                                font.family: "Geist Mono"; font.pixelSize: 8; font.weight: Font.DemiBold
                                color: parent.tint
                            }
                        }
                    }
                    Text {
                        text: cellHover.hovered ? cell.hoverNote : cell.note
                        textFormat: Text.PlainText
                        font.family: "Geist Mono"; font.pixelSize: 8
                        color: "gray"
                    }
                }
            }
        }
    }
}
