import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Stats

// The chart card: the selected metric's two minutes as a smoothed line over a soft area,
// hover read-out, and the metric's footer (cores, memory split or network legend). Every
// path, point and text comes from the page model.
HomeSurface {
    id: card

    property StatsPageModel model
    cornerRadius: 12
    padding: 8
    clip: true

    Column {
        width: card.width - 16
        spacing: 6

        Row {
            width: parent.width
            Text {
                id: title
                text: card.model.chartTitle
                textFormat: Text.PlainText
                color: "#8e8e93"
                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 10
            }
            Item { width: parent.width - title.width - readout.width; height: 1 }
            Text {
                id: readout
                objectName: "chartReadout"
                text: card.model.readout
                textFormat: Text.PlainText
                color: card.model.hoverIndex >= 0 ? PanelPalette.primary : "#8e8e93"
                font.family: "Geist Tabular"; font.pixelSize: 9
                font.weight: card.model.hoverIndex >= 0 ? Font.Medium : Font.Normal
            }
        }

        // The chart.
        Item {
            id: chart
            objectName: "chart"
            width: parent.width
            height: 64
            onWidthChanged: card.model.chartWidth = width
            Component.onCompleted: { card.model.chartWidth = width; card.model.chartHeight = height }

            property real drawn: 0
            property real slide: 0
            NumberAnimation on drawn { id: drawIn; from: 0; to: 1; duration: 700; easing.type: Easing.OutCubic }
            onVisibleChanged: if (visible) drawIn.restart()   // a page shown again draws in anew
            property string metricShown: card.model.metric
            onMetricShownChanged: drawIn.restart()
            property int slides: card.model.slideCount
            onSlidesChanged: { slideIn.stop(); chart.slide = card.model.step; slideIn.start() }
            NumberAnimation { id: slideIn; target: chart; property: "slide"; to: 0; duration: Spring.durationMs(0.6, 1.0); easing: Spring.easing(0.6, 1.0) }

            Repeater {
                model: [0.25, 0.5, 0.75]
                Rectangle {
                    required property real modelData
                    y: chart.height * modelData
                    width: chart.width; height: 0.5
                    color: PanelPalette.faded(PanelPalette.primary, 0.06)
                }
            }

            Item {
                anchors.fill: parent
                visible: !card.model.collecting
                transform: Translate { x: chart.slide }

                Shape {
                    anchors.fill: parent
                    opacity: chart.drawn
                    ShapePath {
                        strokeColor: "transparent"
                        fillGradient: LinearGradient {
                            x1: 0; y1: 0; x2: 0; y2: chart.height
                            GradientStop { position: 0; color: PanelPalette.faded(card.model.chartTint, 0.32) }
                            GradientStop { position: 1; color: PanelPalette.faded(card.model.chartTint, 0) }
                        }
                        PathSvg { path: card.model.areaPath }
                    }
                }
                // The line draws in from its first point: revealed left to right.
                Item {
                    width: chart.width * chart.drawn
                    height: chart.height
                    clip: true
                    Shape {
                        width: chart.width; height: chart.height
                        ShapePath {
                            strokeColor: card.model.chartTint
                            strokeWidth: 1.5
                            fillColor: "transparent"
                            capStyle: ShapePath.RoundCap
                            joinStyle: ShapePath.RoundJoin
                            PathSvg { path: card.model.curvePath }
                        }
                        ShapePath {
                            strokeColor: card.model.secondaryPath === "" ? "transparent" : PanelPalette.faded("#bf5af2", 0.8)
                            strokeWidth: 1.2
                            fillColor: "transparent"
                            strokeStyle: ShapePath.DashLine
                            dashPattern: [3 / 1.2, 2.5 / 1.2]
                            capStyle: ShapePath.RoundCap
                            PathSvg { path: card.model.secondaryPath }
                        }
                    }
                }
                Rectangle {
                    x: card.model.endPoint.x - 2.5; y: card.model.endPoint.y - 2.5
                    width: 5; height: 5; radius: 2.5
                    color: card.model.chartTint
                    opacity: card.model.hoverIndex >= 0 ? 0 : chart.drawn
                }
                Rectangle {
                    visible: card.model.hoverIndex >= 0
                    x: card.model.hoverPoint.x - 0.5
                    width: 1; height: chart.height
                    color: PanelPalette.faded(card.model.chartTint, 0.45)
                }
                Rectangle {
                    objectName: "hoverMarker"
                    x: card.model.hoverPoint.x - 3.5; y: card.model.hoverPoint.y - 3.5
                    width: 7; height: 7; radius: 3.5
                    color: PanelPalette.windowBackground
                    border.color: card.model.chartTint
                    border.width: 1.5
                    scale: card.model.hoverIndex >= 0 ? 1 : 0.00001
                    opacity: card.model.hoverIndex >= 0 ? 1 : 0
                    Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.12, 0.85); easing: Spring.easing(0.12, 0.85) } }
                    Behavior on opacity { NumberAnimation { duration: 150 } }
                }
            }

            Text {
                anchors.centerIn: parent
                text: "Collecting samples…"
                textFormat: Text.PlainText
                color: "#8e8e93"
                font.family: "Geist"; font.pixelSize: 9
                opacity: card.model.collecting ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
                onPositionChanged: (mouse) => card.model.hoverAt(mouse.x)
                onExited: card.model.clearHover()
            }
        }

        // The footer.
        Item {
            width: parent.width
            height: 18

            // Cores.
            Item {
                id: coreStrip
                anchors.fill: parent
                visible: card.model.metric === "cpu"
                property int hovered: -1
                Text {
                    visible: card.model.cores.length === 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Measuring cores…"
                    textFormat: Text.PlainText
                    color: "#8e8e93"
                    font.family: "Geist"; font.pixelSize: 9
                }
                Row {
                    id: coreRow
                    anchors.fill: parent
                    spacing: 2
                    Repeater {
                        model: card.model.cores
                        Item {
                            required property var modelData
                            required property int index
                            width: (coreRow.width - 2 * Math.max(0, card.model.cores.length - 1)) / Math.max(1, card.model.cores.length)
                            height: coreRow.height
                            transform: Scale { origin.y: height; yScale: coreStrip.hovered === index ? 1.12 : 1 }
                            Rectangle {
                                anchors.fill: parent
                                radius: 1.5
                                color: PanelPalette.faded("#0a84ff", 0.1)
                            }
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                radius: 1.5
                                height: Math.max(modelData.fraction * parent.height, 2)
                                color: modelData.hot ? "#ff453a" : "#0a84ff"
                                opacity: coreStrip.hovered === index ? 1 : 0.55 * modelData.fraction + 0.45
                                Behavior on height { NumberAnimation { duration: Spring.durationMs(0.5, 0.8); easing: Spring.easing(0.5, 0.8) } }
                            }
                            HoverHandler {
                                id: coreHover
                                onHoveredChanged: {
                                    if (hovered) coreStrip.hovered = index
                                    else if (coreStrip.hovered === index) coreStrip.hovered = -1
                                }
                            }
                            ToolTip.visible: coreHover.hovered
                            ToolTip.delay: 600
                            ToolTip.text: modelData.help
                        }
                    }
                }
                Rectangle {
                    visible: coreStrip.hovered >= 0 && coreStrip.hovered < card.model.cores.length
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: 16
                    width: pill.implicitWidth + 12
                    radius: 8
                    color: "#0a84ff"
                    Text {
                        id: pill
                        anchors.centerIn: parent
                        text: parent.visible ? card.model.cores[coreStrip.hovered].pill : ""
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: "Geist Tabular"; font.weight: Font.Medium; font.pixelSize: 9
                    }
                }
            }

            // Memory.
            Row {
                anchors.fill: parent
                visible: card.model.metric === "memory"
                spacing: 8
                Item {
                    id: memBar
                    width: parent.width - legend.width - 8
                    height: 6
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle { anchors.fill: parent; radius: 3; color: PanelPalette.faded(PanelPalette.primary, 0.08) }
                    Item {
                        anchors.fill: parent
                        clip: true
                        Row {
                            spacing: 1
                            Repeater {
                                model: card.model.memorySegments
                                Rectangle {
                                    required property var modelData
                                    height: 6
                                    width: modelData.bytes * memBar.width / card.model.memoryTotal
                                    color: modelData.color
                                    Behavior on width { NumberAnimation { duration: Spring.durationMs(0.6, 0.85); easing: Spring.easing(0.6, 0.85) } }
                                }
                            }
                        }
                    }
                }
                Row {
                    id: legend
                    spacing: 8
                    anchors.verticalCenter: parent.verticalCenter
                    Repeater {
                        model: card.model.memorySegments
                        Row {
                            required property var modelData
                            spacing: 3
                            Rectangle { width: 5; height: 5; radius: 2.5; color: modelData.color; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                text: modelData.text
                                textFormat: Text.PlainText
                                color: "#8e8e93"
                                font.family: "Geist Tabular"; font.pixelSize: 9
                            }
                        }
                    }
                }
            }

            // Network.
            Row {
                anchors.fill: parent
                visible: card.model.metric === "network"
                spacing: 10
                Row {
                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle { width: 12; height: 1.5; radius: 0.75; color: "#ff9f0a"; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: card.model.downText; textFormat: Text.PlainText; color: PanelPalette.primary; font.family: "Geist Tabular"; font.pixelSize: 9 }
                }
                Row {
                    id: upItem
                    spacing: 4
                    anchors.verticalCenter: parent.verticalCenter
                    Row {
                        spacing: 2
                        anchors.verticalCenter: parent.verticalCenter
                        Repeater { model: 3; Rectangle { width: 3; height: 1.5; color: PanelPalette.faded("#bf5af2", 0.8) } }
                    }
                    Text { text: card.model.upText; textFormat: Text.PlainText; color: PanelPalette.primary; font.family: "Geist Tabular"; font.pixelSize: 9 }
                }
                Item { width: Math.max(0, parent.width - x - peak.width - 60); height: 1 }
                Text { id: peak; anchors.verticalCenter: parent.verticalCenter; text: card.model.peakText; textFormat: Text.PlainText; color: "#8e8e93"; font.family: "Geist Tabular"; font.pixelSize: 9 }
            }
        }
    }
}
