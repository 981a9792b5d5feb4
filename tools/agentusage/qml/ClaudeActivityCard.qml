import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// Messages and tool calls per bucket of the range, with its picker, axis labels and a tooltip
// for the hovered slot. The geometry comes from the page model.
Rectangle {
    id: card
    property var model
    property color accent
    property color primary: "white"

    radius: 14
    color: Qt.rgba(primary.r, primary.g, primary.b, 0.045)
    border.width: 0.5
    border.color: Qt.rgba(primary.r, primary.g, primary.b, 0.06)

    Row {
        id: head
        x: 10; y: 8
        width: parent.width - 20
        height: 22
        spacing: 8
        Rectangle {
            width: 18; height: 18; radius: 5
            anchors.verticalCenter: parent.verticalCenter
            color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.08)
            Symbol { anchors.centerIn: parent; name: "chart.bar.xaxis"; size: 10; color: card.primary }
        }
        Text {
            id: titleText
            anchors.verticalCenter: parent.verticalCenter
            text: "Activity"
            font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 11
            color: card.primary
        }
        Item { width: Math.max(4, head.width - 18 - titleText.width - legend.width - picker.width - 4 * 8); height: 1 }
        Row {
            id: legend
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Repeater {
                model: [{ "label": "Messages", "swatch": Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.85) },
                        { "label": "Tool calls", "swatch": card.accent }]
                Row {
                    spacing: 4
                    Rectangle { width: 7; height: 7; radius: 2; color: modelData.swatch; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: modelData.label; font.family: "Geist"; font.pixelSize: 9; color: "gray" }
                }
            }
        }
        Rectangle {
            id: picker
            anchors.verticalCenter: parent.verticalCenter
            width: pickerRow.width + 4; height: 22
            radius: 8
            color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.05)
            Row {
                id: pickerRow
                x: 2; y: 2
                Repeater {
                    model: ["1D", "7D", "1M", "1Y"]
                    HomeTileButtonStyle {
                        objectName: "range" + modelData
                        width: 26; height: 18
                        onClicked: card.model.selectRange(modelData)
                        contentItem: Rectangle {
                            radius: 6
                            readonly property bool selected: card.model.rangeCode === modelData
                            color: selected ? Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.14)
                                 : parent.hovered ? Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.05) : "transparent"
                            border.width: selected ? 0.5 : 0
                            border.color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.1)
                            Text {
                                anchors.centerIn: parent
                                text: modelData
                                font.family: "Geist Mono"; font.pixelSize: 9
                                font.weight: parent.selected ? Font.DemiBold : Font.Medium
                                color: parent.selected ? card.primary : Qt.rgba(0.5, 0.5, 0.5, parent.parent.hovered ? 1 : 0.8)
                            }
                        }
                    }
                }
            }
        }
    }

    Item {
        id: chart
        objectName: "barChart"
        x: 10
        y: head.y + head.height + 6
        width: parent.width - 20
        height: parent.height - y - 6
        readonly property real axisHeight: 12
        readonly property var layout: { card.model.hoveredBar; card.model.buckets; return card.model.chartLayout(width, height, axisHeight) }
        readonly property int hovered: card.model.hoveredBar
        property bool grown: false
        Component.onCompleted: grown = true

        // Grid.
        Repeater {
            model: 3
            Canvas {
                width: chart.width; height: 1
                y: index * chart.layout.plotHeight / 3
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.clearRect(0, 0, width, height)
                    ctx.strokeStyle = Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.07)
                    ctx.lineWidth = 0.5
                    ctx.setLineDash([2, 3])
                    ctx.beginPath(); ctx.moveTo(0, 0.5); ctx.lineTo(width, 0.5); ctx.stroke()
                }
            }
        }
        // Hover highlight.
        Rectangle {
            visible: chart.hovered >= 0
            x: chart.hovered * chart.layout.slotWidth + 0.5
            y: -1
            width: chart.layout.slotWidth - 1
            height: chart.layout.plotHeight + 2
            radius: 5
            color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.07)
            Behavior on x { NumberAnimation { duration: Spring.durationMs(0.22, 0.85); easing: Spring.easing(0.22, 0.85) } }
        }
        // Bars and labels.
        Repeater {
            model: chart.layout.bars
            Item {
                x: index * chart.layout.slotWidth
                width: chart.layout.slotWidth
                height: chart.layout.plotHeight
                opacity: chart.hovered >= 0 && chart.hovered !== index ? 0.45 : 1
                Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    spacing: chart.layout.gap
                    transform: Scale { origin.y: chart.layout.plotHeight; yScale: chart.grown ? 1 : 0.02
                        Behavior on yScale { SequentialAnimation {
                            PauseAnimation { duration: 350 * index / Math.max(chart.layout.bars.length, 1) }
                            NumberAnimation { duration: Spring.durationMs(0.55, 0.75); easing: Spring.easing(0.55, 0.75) } } } }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: chart.layout.barWidth
                        height: modelData.messagesHeight
                        radius: Math.min(width / 2, 3)
                        color: modelData.isFuture ? Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.06)
                             : modelData.messagesEmpty ? Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.12)
                             : Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.85)
                        Behavior on height { NumberAnimation { duration: Spring.durationMs(0.5, 0.8); easing: Spring.easing(0.5, 0.8) } }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: chart.layout.barWidth
                        height: modelData.toolCallsHeight
                        radius: Math.min(width / 2, 3)
                        color: modelData.isFuture ? Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.06)
                             : modelData.toolCallsEmpty ? Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.12)
                             : card.accent
                        Behavior on height { NumberAnimation { duration: Spring.durationMs(0.5, 0.8); easing: Spring.easing(0.5, 0.8) } }
                    }
                }
                Text {
                    y: chart.layout.plotHeight + 3
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: modelData.label
                    textFormat: Text.PlainText
                    font.family: "Geist Mono"; font.pixelSize: 8
                    font.weight: modelData.focusLabel ? Font.DemiBold : Font.Normal
                    color: modelData.focusLabel ? card.primary : Qt.rgba(0.5, 0.5, 0.5, 0.8)
                }
            }
        }
        HoverHandler {
            id: chartHover
            onPointChanged: if (hovered) card.model.chartHover(point.position.x, chart.width)
            onHoveredChanged: if (!hovered) card.model.chartLeave()
        }
        // Tooltip of the hovered slot.
        Rectangle {
            objectName: "barTooltip"
            id: barTip
            // Comes and goes by a scale from 0.92 about its bottom edge with its opacity, and
            // follows the hovered slot with a spring; it keeps the last bucket while it fades.
            readonly property bool shown: chart.hovered >= 0 && chart.hovered < card.model.buckets.length
            property var bucket: null
            readonly property var hoveredBucket: shown ? card.model.buckets[chart.hovered] : null
            onHoveredBucketChanged: if (hoveredBucket) bucket = hoveredBucket
            visible: opacity > 0.01
            opacity: shown ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            transform: Scale {
                origin.x: barTip.width / 2
                origin.y: barTip.height
                xScale: yScale
                yScale: barTip.shown ? 1 : 0.92
                Behavior on yScale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            }
            x: chart.layout.tooltipX
            y: 2
            z: 10
            width: 128
            height: tipColumn.implicitHeight + 12
            radius: 8
            color: Qt.rgba(PanelPalette.windowBackground.r, PanelPalette.windowBackground.g, PanelPalette.windowBackground.b, 0.92)
            border.width: 0.5
            border.color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.12)
            Behavior on x { enabled: barTip.opacity > 0.5; NumberAnimation { duration: Spring.durationMs(0.25, 0.85); easing: Spring.easing(0.25, 0.85) } }
            Column {
                id: tipColumn
                x: 8; y: 6
                width: parent.width - 16
                spacing: 4
                Text {
                    text: parent.parent.bucket ? parent.parent.bucket.detail : ""
                    textFormat: Text.PlainText
                    font.family: "Geist Mono"; font.pixelSize: 8; font.weight: Font.Medium
                    color: "gray"
                }
                Repeater {
                    model: [{ "label": "Messages", "key": "messages", "swatch": Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.85) },
                            { "label": "Tool calls", "key": "toolCalls", "swatch": card.accent },
                            { "label": "Tokens", "key": "tokens", "swatch": "transparent" }]
                    Item {
                        width: tipColumn.width; height: 12
                        Rectangle { width: 6; height: 6; radius: 2; color: modelData.swatch; anchors.verticalCenter: parent.verticalCenter
                            Symbol { visible: modelData.key === "tokens"; anchors.centerIn: parent; name: "circle.hexagongrid.fill"; size: 7; color: "gray" } }
                        Text { x: 11; anchors.verticalCenter: parent.verticalCenter; text: modelData.label; font.family: "Geist"; font.pixelSize: 9; color: "gray" }
                        Text {
                            anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                            text: tipColumn.parent.bucket ? tipColumn.parent.bucket[modelData.key] : ""
                            textFormat: Text.PlainText
                            font.family: "Geist Mono"; font.pixelSize: 9; font.weight: Font.DemiBold
                            color: card.primary
                        }
                    }
                }
            }
        }
    }
}
