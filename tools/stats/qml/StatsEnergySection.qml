import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Stats

// The energy row: the peak hours card and the energy use card, side by side and equally
// tall. Texts, tints and rows come from the page model.
Row {
    id: section

    property StatsPageModel model
    readonly property var energy: model.energyCard
    readonly property var peak: model.peakCard
    spacing: 8
    height: Math.max(peakCard.implicitHeight, useCard.implicitHeight)

    component InfoCard: HomeSurface {
        id: info
        property string icon
        property string title
        default property alias body: holder.data
        cornerRadius: 12
        padding: 8
        implicitHeight: infoColumn.implicitHeight + 16
        Column {
            id: infoColumn
            width: info.width - 16
            spacing: 6
            Row {
                spacing: 5
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: info.icon; size: 9; color: "#8e8e93" }
                Text {
                    text: info.title
                    textFormat: Text.PlainText
                    color: "#8e8e93"
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 10
                }
            }
            Column {
                id: holder
                width: parent.width
                spacing: 6
            }
        }
    }

    component Headline: Row {
        property string value
        property string caption
        spacing: 5
        NumericText {
            id: valueText
            text: parent.value
            color: PanelPalette.primary
            font.family: "Geist Tabular"; font.weight: Font.DemiBold; font.pixelSize: 18
        }
        Text {
            anchors.baseline: valueText.baseline
            text: parent.caption
            textFormat: Text.PlainText
            color: "#8e8e93"
            font.family: "Geist"; font.pixelSize: 9
        }
    }

    // Peak hours.
    InfoCard {
        id: peakCard
        objectName: "peakHoursCard"
        width: (section.width - 8) / 2
        height: section.height
        icon: "calendar"
        title: "Peak hours"
        Headline { value: section.peak.headline; caption: section.peak.caption }
        Column {
            id: grid
            width: parent.width
            spacing: 2
            Repeater {
                model: section.peak.rows
                Row {
                    required property var modelData
                    spacing: 2
                    Repeater {
                        model: modelData
                        Rectangle {
                            required property var modelData
                            width: (grid.width - 12) / 7
                            height: 7
                            radius: 2.5
                            color: modelData.hasValue ? PanelPalette.faded("#ff9f0a", modelData.opacity)
                                                      : PanelPalette.faded(PanelPalette.primary, 0.06)
                            HoverHandler { id: cellHover }
                            ToolTip.visible: cellHover.hovered
                            ToolTip.delay: 500
                            ToolTip.text: modelData.help
                        }
                    }
                }
            }
            Row {
                spacing: 2
                topPadding: 2
                Repeater {
                    model: section.peak.days
                    Text {
                        required property var modelData
                        width: (grid.width - 12) / 7
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData.text
                        textFormat: Text.PlainText
                        color: modelData.today ? "#ff9f0a" : "#8e8e93"
                        font.family: "Geist"; font.pixelSize: 8
                    }
                }
            }
        }
        Text {
            width: parent.width
            text: section.peak.summary
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: "#8e8e93"
            font.family: "Geist"; font.pixelSize: 9
        }
    }

    // Energy use.
    InfoCard {
        id: useCard
        objectName: "energyUseCard"
        width: (section.width - 8) / 2
        height: section.height
        icon: "bolt.fill"
        title: "Energy use"
        Item {
            width: parent.width
            height: headline.implicitHeight
            Headline { id: headline; value: section.energy.headline; caption: section.energy.caption }
            Row {
                visible: section.energy.chip !== undefined
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                ToolTip.text: "Today's average draw compared with yesterday at the same time"
                Rectangle {
                    height: chipRow.implicitHeight + 2
                    width: chipRow.implicitWidth + 10
                    radius: height / 2
                    color: section.energy.chip ? PanelPalette.faded(section.energy.chip.tint, 0.15) : "transparent"
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 2
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: section.energy.chip && section.energy.chip.up ? "arrowtriangle.up.fill" : "arrowtriangle.down.fill"
                            size: 6
                            color: section.energy.chip ? section.energy.chip.tint : "transparent"
                        }
                        Text {
                            text: section.energy.chip ? section.energy.chip.text : ""
                            textFormat: Text.PlainText
                            color: section.energy.chip ? section.energy.chip.tint : "transparent"
                            font.family: "Geist Tabular"; font.weight: Font.DemiBold; font.pixelSize: 9
                        }
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "vs yesterday"
                    textFormat: Text.PlainText
                    color: "#8e8e93"
                    font.family: "Geist"; font.pixelSize: 9
                }
            }
        }
        Text {
            visible: section.energy.rows.length === 0
            objectName: "energyMessage"
            width: parent.width
            height: 54
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            text: section.energy.message
            textFormat: Text.PlainText
            color: "#8e8e93"
            font.family: "Geist"; font.pixelSize: 10
        }
        Column {
            width: parent.width
            spacing: 1
            Repeater {
                model: section.energy.rows
                HomeTileButtonStyle {
                    id: rowButton
                    required property var modelData
                    required property int index
                    width: parent.width
                    enabled: modelData.isApp
                    readonly property bool lit: hovered && modelData.isApp
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: modelData.help
                    Accessible.name: modelData.accessibleName
                    onClicked: section.model.activateRow(index)
                    contentItem: Rectangle {
                        implicitHeight: rowColumn.implicitHeight + 4
                        radius: 7
                        color: rowButton.lit ? PanelPalette.faded(PanelPalette.primary, 0.08) : "transparent"
                        Column {
                            id: rowColumn
                            x: 5; y: 2
                            width: parent.width - 10
                            spacing: 3
                            Row {
                                width: parent.width
                                spacing: 5
                                Item {
                                    width: 14; height: 14
                                    scale: rowButton.lit ? 1.12 : 1
                                    Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.25, 0.8); easing: Spring.easing(0.25, 0.8) } }
                                    Image {
                                        anchors.fill: parent
                                        visible: rowButton.modelData.isApp
                                        source: rowButton.modelData.icon
                                        sourceSize: Qt.size(32, 32)
                                        smooth: true
                                    }
                                    Rectangle {
                                        anchors.fill: parent
                                        visible: !rowButton.modelData.isApp
                                        radius: 3.5
                                        color: PanelPalette.faded(PanelPalette.primary, 0.08)
                                        Symbol { anchors.centerIn: parent; name: "gearshape.fill"; size: 8; color: "#8e8e93" }
                                    }
                                }
                                Text {
                                    width: parent.width - 14 - figure.width - share.width - 20
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: rowButton.modelData.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideMiddle
                                    color: PanelPalette.primary
                                    font.family: "Geist"; font.pixelSize: 10
                                }
                                NumericText {
                                    id: figure
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: rowButton.modelData.figure
                                    color: PanelPalette.primary
                                    font.family: "Geist Tabular"; font.weight: Font.DemiBold; font.pixelSize: 10
                                }
                                Text {
                                    id: share
                                    width: 26
                                    anchors.verticalCenter: parent.verticalCenter
                                    horizontalAlignment: Text.AlignRight
                                    text: rowButton.modelData.shareText
                                    textFormat: Text.PlainText
                                    color: "#8e8e93"
                                    font.family: "Geist Tabular"; font.pixelSize: 9
                                }
                            }
                            StatsBar { width: parent.width; fraction: rowButton.modelData.share; tint: rowButton.modelData.color }
                        }
                    }
                }
            }
        }
    }
}
