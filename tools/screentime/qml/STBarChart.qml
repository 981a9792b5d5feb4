import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// The stacked bars of one period with their scale, the average line, the highlight bands,
// the axis or week labels and the empty state. Geometry, hit tests and every number come
// from the page model; this file draws.
Item {
    id: chart
    property var model: null
    property bool grown: false

    Component.onCompleted: grown = true

    onWidthChanged: if (model) model.chartWidth = width
    onHeightChanged: if (model) model.chartHeight = height

    readonly property real plotWidth: model ? model.plotWidth : 0
    readonly property real plotHeight: model ? model.plotHeight : 0
    readonly property real slot: model ? model.slot : 0
    readonly property int barCount: model ? model.bars.length : 0

    // Highlight bands of the clicked and hovered bar or week.
    Repeater {
        model: chart.model ? chart.model.bands : []
        Rectangle {
            required property var modelData
            x: modelData.x; y: -2
            width: modelData.width; height: chart.plotHeight + 4
            radius: 5
            color: PanelPalette.faded(PanelPalette.primary, modelData.opacity)
        }
    }

    // Scale.
    Repeater {
        model: chart.model ? chart.model.grid : []
        Item {
            required property var modelData
            Shape {
                x: 0; y: modelData.y
                ShapePath {
                    strokeWidth: 0.5
                    strokeColor: PanelPalette.faded(PanelPalette.primary, modelData.base ? 0.16 : 0.08)
                    strokeStyle: modelData.base ? ShapePath.SolidLine : ShapePath.DashLine
                    dashPattern: [4, 4]
                    capStyle: ShapePath.FlatCap
                    startX: 0; startY: 0
                    PathLine { x: chart.plotWidth; y: 0 }
                }
            }
            Text {
                text: modelData.label
                textFormat: Text.PlainText
                font.family: "Geist Tabular"; font.pixelSize: 8
                color: "gray"
                x: chart.plotWidth + 14 + 2 - width / 2
                y: modelData.y - height / 2
            }
        }
    }

    // Bars.
    Repeater {
        model: chart.model ? chart.model.bars : []
        Item {
            id: cell
            required property var modelData
            required property int index
            x: index * chart.slot
            width: chart.slot
            height: chart.plotHeight
            Item {
                id: column
                width: chart.model ? chart.model.barWidth : 0
                height: cell.modelData.height
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                opacity: cell.modelData.dimmed ? 0.38 : 1
                Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                transform: [
                    Scale {
                        origin.x: column.width / 2; origin.y: column.height
                        xScale: cell.modelData.lifted ? 1.18 : 1
                        Behavior on xScale { NumberAnimation { duration: Spring.durationMs(0.28, 0.7); easing: Spring.easing(0.28, 0.7) } }
                    },
                    Scale {
                        origin.y: column.height
                        yScale: chart.grown ? 1 : 0.001
                        Behavior on yScale {
                            SequentialAnimation {
                                PauseAnimation { duration: cell.index * 14 }
                                NumberAnimation { duration: Spring.durationMs(0.55, 0.72); easing: Spring.easing(0.55, 0.72) }
                            }
                        }
                    }
                ]
                Rectangle {
                    // Top corners rounded; the bottom ones nearly square.
                    id: clip
                    anchors.fill: parent
                    radius: cell.modelData.radius
                    clip: true
                    color: "transparent"
                    layer.enabled: height > 0
                    Column {
                        width: parent.width
                        spacing: cell.modelData.gap
                        Repeater {
                            model: cell.modelData.segments
                            Rectangle {
                                required property var modelData
                                width: column.width
                                height: modelData.height
                                color: modelData.color
                                opacity: modelData.faded ? 0.22 : 1
                                Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
                            }
                        }
                    }
                }
                Rectangle {
                    visible: cell.modelData.emphasized && cell.modelData.height > 0
                    width: 3; height: 3; radius: 1.5
                    color: PanelPalette.primary
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: -6 - 1.5
                }
                Accessible.role: Accessible.Graphic
                Accessible.name: cell.modelData.accessibleName
            }
        }
    }

    // The daily average.
    Item {
        visible: chart.model && chart.model.averageY >= 0
        opacity: chart.grown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 500; easing.type: Easing.OutQuad } }
        y: chart.model ? chart.model.averageY : 0
        Shape {
            ShapePath {
                strokeWidth: 1
                strokeColor: PanelPalette.faded(PanelPalette.primary, 0.6)
                strokeStyle: ShapePath.DashLine
                dashPattern: [3, 3]
                capStyle: ShapePath.RoundCap
                startX: 0; startY: 0
                PathLine { x: chart.plotWidth; y: 0 }
            }
        }
        Rectangle {
            width: avgText.implicitWidth + 8; height: 12; radius: 6
            color: PanelPalette.faded(PanelPalette.primary, 0.85)
            x: chart.plotWidth + 14 + 2 - width / 2
            y: -6
            Text {
                id: avgText
                anchors.centerIn: parent
                text: "avg"
                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 8
                color: PanelPalette.windowBackground
            }
        }
    }

    // Axis labels (day and week), or the week labels of a month.
    Row {
        visible: chart.model && chart.model.weeks.length === 0
        y: chart.plotHeight + 3
        Repeater {
            model: chart.model && chart.model.weeks.length === 0 ? chart.model.bars : []
            Item {
                required property var modelData
                width: chart.slot; height: 10
                Text {
                    anchors.horizontalCenter: chart.barCount <= 12 ? parent.horizontalCenter : undefined
                    text: modelData.axisLabel
                    textFormat: Text.PlainText
                    font.family: "Geist"; font.pixelSize: 8
                    font.weight: modelData.labelStrong ? Font.Bold : Font.Normal
                    color: modelData.labelStrong ? PanelPalette.primary : "gray"
                }
            }
        }
    }
    Repeater {
        model: chart.model ? chart.model.weeks : []
        Item {
            required property var modelData
            x: modelData.x
            y: chart.plotHeight + 2
            width: modelData.width
            height: chart.height - chart.plotHeight - 2
            Rectangle {
                anchors.centerIn: parent
                width: Math.max(0, parent.width - 2); height: parent.height - 2
                radius: height / 2
                color: PanelPalette.faded(PanelPalette.primary, modelData.fill)
                Text {
                    anchors.centerIn: parent
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData.label
                    textFormat: Text.PlainText
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 5
                    font.family: "Geist Tabular"; font.pixelSize: 8
                    font.weight: modelData.strong ? Font.Bold : Font.Normal
                    color: modelData.strong ? PanelPalette.primary : "gray"
                }
            }
            HoverHandler { id: weekHover }
            ToolTip.visible: weekHover.hovered
            ToolTip.text: modelData.tooltip
        }
    }

    // Nothing yet.
    Column {
        width: chart.plotWidth
        anchors.verticalCenter: undefined
        y: (chart.plotHeight - height) / 2
        spacing: 3
        visible: opacity > 0
        opacity: chart.model && !chart.model.hasData ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "hourglass"; size: 13; color: "gray"
            SequentialAnimation on opacity {
                loops: Animation.Infinite
                running: chart.model && !chart.model.hasData
                NumberAnimation { to: 0.4; duration: 900; easing.type: Easing.InOutSine }
                NumberAnimation { to: 1; duration: 900; easing.type: Easing.InOutSine }
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Usage appears here as you work"
            font.family: "Geist"; font.pixelSize: 9
            color: "gray"
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onPositionChanged: (mouse) => chart.model.hoverChart(mouse.x, mouse.y)
        onExited: chart.model.leaveChart()
        onClicked: (mouse) => chart.model.clickChart(mouse.x, mouse.y)
    }
}
