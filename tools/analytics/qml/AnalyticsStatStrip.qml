import QtQuick
import Tindral.Platform
import Tindral.Ui
import Tindral.Analytics
import QtQuick.Controls
import Tindral.Shell

// One cell per headline metric: the value, its change badge, and a note that turns into the
// comparison caption under the pointer. Texts come formatted from the page model.
AnalyticsCard {
    id: strip
    property var metrics: []
    // The page model that writes the counting numbers, and the page's entrance flag: before it
    // every value reads zero and no badge shows; then the numbers count up and the badges fade
    // in 0.35 s later.
    property var model: null
    property bool appeared: true

    Row {
        anchors.fill: parent
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        Repeater {
            model: strip.metrics
            Item {
                id: cell
                required property var modelData
                required property int index
                property real shown: strip.appeared && cell.modelData.counts ? cell.modelData.number : 0
                Behavior on shown { NumberAnimation { duration: Spring.durationMs(0.7, 0.9); easing: Spring.easing(0.7, 0.9) } }
                width: strip.width / Math.max(strip.metrics.length, 1)
                height: parent.height
                Rectangle {
                    visible: cell.index > 0
                    x: 0
                    y: 4
                    width: 0.5
                    height: parent.height - 8
                    color: PanelPalette.faded(PanelPalette.primary, 0.08)
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 3
                    anchors.rightMargin: 3
                    radius: 9
                    color: PanelPalette.faded(PanelPalette.primary, hover.hovered ? 0.04 : 0)
                }
                Column {
                    x: 13
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 26
                    spacing: 3
                    Text {
                        text: cell.modelData.label
                        textFormat: Text.PlainText
                        font.family: "monospace"
                        font.pixelSize: 8
                        font.weight: Font.Medium
                        font.letterSpacing: 0.6
                        color: "gray"
                    }
                    Row {
                        spacing: 5
                        Text {
                            objectName: "metricValue"
                            text: !cell.modelData.counts || !strip.model ? cell.modelData.value
                                  : strip.model.formatMetric(cell.modelData.formatKind, cell.modelData.currency, cell.shown)
                            textFormat: Text.PlainText
                            font.family: "Geist"
                            font.weight: Font.DemiBold
                            font.pixelSize: 20
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 12
                            color: PanelPalette.primary
                        }
                        Row {
                            visible: cell.modelData.badge !== undefined
                            opacity: strip.appeared ? 1 : 0
                            Behavior on opacity {
                                SequentialAnimation {
                                    PauseAnimation { duration: 350 }
                                    NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
                                }
                            }
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 1
                            readonly property color tint: cell.modelData.badge && cell.modelData.badge.good ? AnalyticsStyle.riseColor
                                                                                                           : AnalyticsStyle.fallColor
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: cell.modelData.badge && cell.modelData.badge.up ? "arrow.up.right" : "arrow.down.right"
                                size: 7
                                color: parent.tint
                            }
                            Text {
                                text: cell.modelData.badge ? cell.modelData.badge.text : ""
                                font.family: "monospace"
                                font.pixelSize: 8
                                font.weight: Font.DemiBold
                                color: parent.tint
                            }
                        }
                    }
                    Text {
                        width: parent.width
                        text: hover.hovered ? cell.modelData.caption : cell.modelData.note
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: "monospace"
                        font.pixelSize: 8
                        color: "gray"
                    }
                }
                HoverHandler { id: hover }
                ToolTip.visible: hover.hovered
                ToolTip.delay: 600
                ToolTip.text: cell.modelData.help
            }
        }
    }
}
