import QtQuick
import Tindral.Platform
import Tindral.Ui
import Tindral.Analytics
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
                color: PanelPalette.faded(PanelPalette.primary, 0.08)
                Symbol { anchors.centerIn: parent; name: "chart.xyaxis.line"; size: 9; color: PanelPalette.primary }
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
                color: PanelPalette.primary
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
                    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 9; height: 2; radius: 1; color: PanelPalette.faded(PanelPalette.primary, 0.75) }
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

        // A new range, provider or fetch (the key) grows the plot in again.
        Item {
            id: plot
            width: titleRow.width
            height: card.height - 14 - titleRow.height - 6
            objectName: "chartPlot"
            Binding { target: card.chart; property: "width"; value: plot.width; when: card.chart !== null }
            Binding { target: card.chart; property: "height"; value: plot.height; when: card.chart !== null }
            readonly property real slot: card.chart ? card.chart.slotWidth : 0
            readonly property real plotHeight: card.chart ? card.chart.plotHeight : 0

            // The band behind the hovered bucket: one item that glides from slot to slot.
            Rectangle {
                visible: card.chart && card.chart.hovered >= 0
                x: card.chart ? card.chart.hovered * plot.slot + 0.5 : 0
                width: plot.slot - 1
                height: plot.plotHeight + 2
                radius: 5
                color: PanelPalette.faded(PanelPalette.primary, 0.07)
                Behavior on x { NumberAnimation { duration: Spring.durationMs(0.22, 0.85); easing: Spring.easing(0.22, 0.85) } }
            }
            // Grid, bars and line in one drawing. The bars rise in a wave from left to right
            // within 0.35 s; the line draws from its left end once they are on their way; the
            // other bars fade while one is hovered.
            AnalyticsChartPlot {
                id: drawing
                width: plot.width
                height: plot.height
                chart: card.chart
                barColor: AnalyticsStyle.accent
                inkColor: PanelPalette.primary
                dim: card.chart && card.chart.hovered >= 0 ? 1 : 0
                Behavior on dim { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                NumberAnimation on rise {
                    id: rising
                    from: 0
                    to: drawing.riseSeconds
                    duration: drawing.riseSeconds * 1000
                }
                SequentialAnimation on lineProgress {
                    id: drawingLine
                    PauseAnimation { duration: 150 }
                    NumberAnimation { from: 0; to: 1; duration: 900; easing.type: Easing.OutCubic }
                }
                Connections {
                    target: card
                    function onChartKeyChanged() {
                        drawing.rise = 0
                        drawing.lineProgress = 0
                        rising.restart()
                        drawingLine.restart()
                    }
                }
            }
            Rectangle {
                visible: card.chart && card.chart.dotVisible
                width: 5
                height: 5
                radius: 2.5
                color: PanelPalette.primary
                x: card.chart ? (card.chart.hovered + 0.5) * plot.slot - 2.5 : 0
                y: card.chart ? card.chart.dotY - 2.5 : 0
            }
            // The axis: the regular labels keep their items and only hide near the anchor,
            // which is one text that moves to the hovered bucket.
            Repeater {
                model: card.chart ? card.chart.labelSlots : []
                Text {
                    required property var modelData
                    visible: card.chart.labelAnchor < 0 || Math.abs(modelData.index - card.chart.labelAnchor) >= card.chart.labelGap
                    x: modelData.index * plot.slot + (plot.slot - width) / 2
                    y: plot.plotHeight + 3
                    text: modelData.text
                    textFormat: Text.PlainText
                    font.family: "monospace"
                    font.pixelSize: 8
                    color: Qt.rgba(0.5, 0.5, 0.5, 0.8)
                }
            }
            Text {
                visible: card.chart !== null && card.chart.labelAnchor >= 0
                x: card.chart ? card.chart.labelAnchor * plot.slot + (plot.slot - width) / 2 : 0
                y: plot.plotHeight + 3
                text: card.chart ? card.chart.anchorText : ""
                textFormat: Text.PlainText
                font.family: "monospace"
                font.pixelSize: 8
                font.weight: Font.DemiBold
                color: PanelPalette.primary
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                // The pointer that comes to rest on entering hovers its bucket too.
                onEntered: card.chart.hoverAt(mouseX)
                onPositionChanged: mouse => card.chart.hoverAt(mouse.x)
                onExited: card.chart.leave()
            }
            // The tooltip follows the hovered bucket with a spring and comes and goes by a scale
            // from 0.92 about its bottom edge with its opacity.
            AnalyticsTooltip {
                id: tip
                objectName: "chartTooltip"
                readonly property bool shown: card.chart !== null && card.chart.hovered >= 0
                visible: opacity > 0.01
                opacity: shown ? 1 : 0
                transform: Scale {
                    origin.x: tip.width / 2
                    origin.y: tip.height
                    xScale: yScale
                    yScale: tip.shown ? 1 : 0.92
                    Behavior on yScale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                }
                Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                x: card.chart ? card.chart.tooltipX : 0
                // Placed at once when it appears, then it glides from bucket to bucket.
                Behavior on x { enabled: tip.opacity > 0.5; NumberAnimation { duration: Spring.durationMs(0.25, 0.85); easing: Spring.easing(0.25, 0.85) } }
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
