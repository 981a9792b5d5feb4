import QtQuick
import Tindral.Analytics
import QtQuick.Shapes
import Tindral.Shell

// The traffic chart: bars of the primary series in the accent, the secondary series as a line,
// hover band, dot and tooltip, sparse axis labels, and the range picker. Geometry and texts
// come from AnalyticsChartModel.
AnalyticsCard {
    id: card
    property var chart: null
    property string chartKey
    property string title
    property string range
    signal rangePicked(string raw)
    property bool grown: false
    onChartKeyChanged: { grown = false; grow.restart() }
    Component.onCompleted: grow.restart()
    Timer { id: grow; interval: 16; onTriggered: card.grown = true }

    Column {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 8
        anchors.bottomMargin: 6
        spacing: 6

        Row {
            id: titleRow
            width: parent.width
            height: 18
            spacing: 8
            Rectangle {
                width: 18
                height: 18
                radius: 5
                color: Qt.rgba(1, 1, 1, 0.08)
                Symbol { anchors.centerIn: parent; name: "chart.xyaxis.line"; size: 9; color: "white" }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 18 - legend.width - picker.width - 40
                text: card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: "Geist"
                font.weight: Font.Medium
                font.pixelSize: 11
                color: "white"
            }
            Row {
                id: legend
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Row {
                    spacing: 4
                    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 7; height: 7; radius: 2; color: AnalyticsStyle.accent }
                    Text { text: card.chart ? card.chart.primaryLabel : ""; textFormat: Text.PlainText; font.family: "Geist"; font.pixelSize: 9; color: "gray" }
                }
                Row {
                    spacing: 4
                    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 9; height: 2; radius: 1; color: Qt.rgba(1, 1, 1, 0.75) }
                    Text { text: card.chart ? card.chart.secondaryLabel : ""; textFormat: Text.PlainText; font.family: "Geist"; font.pixelSize: 9; color: "gray" }
                }
            }
            AnalyticsRangePicker {
                id: picker
                anchors.verticalCenter: parent.verticalCenter
                selection: card.range
                onPicked: raw => card.rangePicked(raw)
            }
        }

        Item {
            id: plot
            width: parent.width
            height: parent.height - titleRow.height - 6
            Binding { target: card.chart; property: "width"; value: plot.width; when: card.chart !== null }
            Binding { target: card.chart; property: "height"; value: plot.height; when: card.chart !== null }
            readonly property real slot: card.chart ? card.chart.slotWidth : 0
            readonly property real plotHeight: card.chart ? card.chart.plotHeight : 0

            // Grid: three dashed lines from the top.
            Repeater {
                model: 3
                Shape {
                    required property int index
                    y: index * plot.plotHeight / 3
                    width: plot.width
                    height: 1
                    ShapePath {
                        strokeColor: Qt.rgba(1, 1, 1, 0.07)
                        strokeWidth: 0.5
                        strokeStyle: ShapePath.DashLine
                        dashPattern: [4, 6]
                        startX: 0; startY: 0.5
                        PathLine { x: plot.width; y: 0.5 }
                    }
                }
            }
            Rectangle {
                visible: card.chart && card.chart.hovered >= 0
                x: card.chart ? card.chart.hovered * plot.slot + 0.5 : 0
                width: plot.slot - 1
                height: plot.plotHeight + 2
                radius: 5
                color: Qt.rgba(1, 1, 1, 0.07)
                Behavior on x { SpringAnimation { spring: 5; damping: 0.5 } }
            }
            Repeater {
                model: card.chart ? card.chart.bars : []
                Rectangle {
                    required property var modelData
                    required property int index
                    x: modelData.x
                    y: modelData.y
                    width: modelData.width
                    height: modelData.height
                    radius: Math.min(width / 2, 3)
                    color: modelData.kind === "bar" ? Qt.rgba(AnalyticsStyle.accent.r, AnalyticsStyle.accent.g, AnalyticsStyle.accent.b, 0.9)
                                                    : Qt.rgba(1, 1, 1, modelData.kind === "future" ? 0.06 : 0.12)
                    opacity: card.chart.hovered >= 0 && card.chart.hovered !== index ? 0.45 : 1
                    transform: Scale {
                        origin.y: height
                        yScale: card.grown ? 1 : 0.02
                        Behavior on yScale {
                            SequentialAnimation {
                                PauseAnimation { duration: 350 / Math.max(card.chart.count, 1) * index }
                                SpringAnimation { spring: 3; damping: 0.35 }
                            }
                        }
                    }
                    Behavior on opacity { NumberAnimation { duration: 150 } }
                }
            }
            Shape {
                id: line
                width: plot.width
                height: plot.plotHeight
                opacity: card.grown ? 1 : 0
                Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 150 } NumberAnimation { duration: 900 } } }
                ShapePath {
                    strokeColor: Qt.rgba(1, 1, 1, 0.75)
                    strokeWidth: 1.25
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    PathSvg { path: card.chart ? card.chart.linePath : "" }
                }
            }
            Rectangle {
                visible: card.chart && card.chart.dotVisible
                width: 5
                height: 5
                radius: 2.5
                color: "white"
                x: card.chart ? (card.chart.hovered + 0.5) * plot.slot - 2.5 : 0
                y: card.chart ? card.chart.dotY - 2.5 : 0
            }
            Repeater {
                model: card.chart ? card.chart.labels : []
                Text {
                    required property var modelData
                    required property int index
                    x: index * plot.slot + (plot.slot - width) / 2
                    y: plot.plotHeight + 3
                    text: modelData.text
                    textFormat: Text.PlainText
                    font.family: "monospace"
                    font.pixelSize: 8
                    font.weight: modelData.anchor ? Font.DemiBold : Font.Normal
                    color: modelData.anchor ? "white" : Qt.rgba(0.5, 0.5, 0.5, 0.8)
                }
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onPositionChanged: mouse => card.chart.hoverAt(mouse.x)
                onExited: card.chart.leave()
            }
            AnalyticsTooltip {
                visible: card.chart && card.chart.hovered >= 0
                x: card.chart ? card.chart.tooltipX : 0
                y: 2
                title: card.chart ? card.chart.tooltipTitle : ""
                primaryLabel: card.chart ? card.chart.primaryLabel : ""
                secondaryLabel: card.chart ? card.chart.secondaryLabel : ""
                primaryValue: card.chart ? card.chart.tooltipPrimary : ""
                secondaryValue: card.chart ? card.chart.tooltipSecondary : ""
            }
        }
    }
}
