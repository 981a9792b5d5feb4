import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.ScreenTime

// The screen-time tab: the period switch and navigator in the header; the summary card with
// the headline, the chart and the legend over the daily figures; the most used card. State
// and rules live in ScreenTimePageModel; this file lays out and draws.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    // Its height is its column's, laid out from what its model holds now and never animated:
    // the panel is fitted to this page itself, never to a second copy built to be measured.
    readonly property bool measuresInPlace: true
    property ScreenTimePageModel model: ownModel

    implicitWidth: 568
    implicitHeight: column.implicitHeight + 6

    ScreenTimePageModel { id: ownModel }

    Component.onCompleted: if (!isDuvivMeasuring) page.model.appear()
    Component.onDestruction: if (!isDuvivMeasuring) page.model.disappear()

    component NavButton: HomeTileButtonStyle {
        id: nav
        property string symbol
        contentItem: Item {
            implicitWidth: 18; implicitHeight: 18
            Symbol {
                anchors.centerIn: parent
                name: nav.symbol; size: 8
                color: nav.enabled ? PanelPalette.primary : PanelPalette.faded("gray", 0.4)
            }
        }
    }

    Column {
        id: column
        x: 4
        width: parent.width - 8
        spacing: 8

        ProtoHeader {
            width: parent.width
            view: "screentime"
            darkMode: page.darkMode
            trailing: Component {
                Row {
                    spacing: 6
                    Rectangle {
                        objectName: "navigator"
                        anchors.verticalCenter: parent.verticalCenter
                        width: navRow.implicitWidth + 4
                        height: navRow.implicitHeight + 4
                        radius: height / 2
                        color: PanelPalette.faded(PanelPalette.primary, 0.08)
                        Row {
                            id: navRow
                            anchors.centerIn: parent
                            spacing: 2
                            NavButton {
                                objectName: "previousButton"
                                symbol: "chevron.left"
                                enabled: page.model.canGoBack
                                onClicked: page.model.previous()
                            }
                            Text {
                                id: titleText
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.max(62, implicitWidth)
                                horizontalAlignment: Text.AlignHCenter
                                text: page.model.periodTitle
                                textFormat: Text.PlainText
                                font.family: "Geist Tabular"; font.weight: Font.DemiBold; font.pixelSize: 9
                                color: PanelPalette.primary
                                HoverHandler { id: titleHover }
                                ToolTip.visible: titleHover.hovered
                                ToolTip.text: page.model.titleTooltip
                                TapHandler { onDoubleTapped: page.model.jumpToNow() }
                            }
                            NavButton {
                                objectName: "nextButton"
                                symbol: "chevron.right"
                                enabled: page.model.canGoForward
                                onClicked: page.model.next()
                            }
                        }
                    }
                    STSegmented {
                        objectName: "rangeSwitch"
                        anchors.verticalCenter: parent.verticalCenter
                        options: [0, 1, 2]
                        titles: ["Day", "Week", "Month"]
                        selection: page.model.range
                        onSelected: (v) => page.model.range = v
                    }
                }
            }
        }

        Row {
            width: parent.width
            spacing: 8

            Column {
                id: leftColumn
                width: parent.width - 8 - mostUsed.width
                spacing: 6

                HomeSurface {
                    id: summary
                    width: parent.width
                    cornerRadius: 12
                    padding: 8
                    Column {
                        width: parent.width
                        spacing: 6

                        // Headline.
                        Item {
                            width: parent.width
                            height: headline.implicitHeight
                            Column {
                                id: headline
                                spacing: 1
                                Row {
                                    spacing: 5
                                    STLiveDot {
                                        objectName: "liveDot"
                                        anchors.verticalCenter: parent.verticalCenter
                                        visible: page.model.live
                                    }
                                    Text {
                                        objectName: "headlineLabel"
                                        text: page.model.headlineLabel.toUpperCase()
                                        textFormat: Text.PlainText
                                        font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 10
                                        color: "gray"
                                    }
                                }
                                Row {
                                    spacing: 5
                                    Text {
                                        id: valueText
                                        objectName: "headlineValue"
                                        text: page.model.headlineValue
                                        font.family: "Geist Tabular"; font.weight: Font.Bold; font.pixelSize: 22
                                        color: PanelPalette.primary
                                    }
                                    Text {
                                        anchors.baseline: valueText.baseline
                                        visible: page.model.headlineTotal !== ""
                                        text: page.model.headlineTotal
                                        font.family: "Geist Tabular"; font.weight: Font.Medium; font.pixelSize: 10
                                        color: "gray"
                                    }
                                }
                            }
                            // Badge slot: Clear, or the change against the previous period.
                            HomeTileButtonStyle {
                                objectName: "clearButton"
                                anchors.right: parent.right
                                anchors.top: parent.top
                                visible: page.model.badge === "clear"
                                onClicked: page.model.clearSelection()
                                contentItem: Rectangle {
                                    implicitWidth: clearRow.implicitWidth + 14; implicitHeight: 18
                                    radius: 9
                                    color: PanelPalette.faded(PanelPalette.primary, 0.10)
                                    Row {
                                        id: clearRow
                                        anchors.centerIn: parent
                                        spacing: 3
                                        Symbol { anchors.verticalCenter: parent.verticalCenter; name: "xmark"; size: 7; color: PanelPalette.primary }
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: "Clear"
                                            font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                                            color: PanelPalette.primary
                                        }
                                    }
                                }
                            }
                            Rectangle {
                                objectName: "changeBadge"
                                anchors.right: parent.right
                                anchors.top: parent.top
                                visible: page.model.badge === "change"
                                width: badgeRow.implicitWidth + 14; height: 18
                                radius: 9
                                color: PanelPalette.faded(PanelPalette.primary, 0.07)
                                Row {
                                    id: badgeRow
                                    anchors.centerIn: parent
                                    spacing: 3
                                    Symbol {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: page.model.badgeUp ? "arrow.up.right" : "arrow.down.right"
                                        size: 8; color: "gray"
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: page.model.badgeText
                                        font.family: "Geist Tabular"; font.weight: Font.Medium; font.pixelSize: 9
                                        color: "gray"
                                    }
                                }
                                HoverHandler { id: badgeHover }
                                ToolTip.visible: badgeHover.hovered
                                ToolTip.text: page.model.badgeTooltip
                            }
                        }

                        Loader {
                            id: chartLoader
                            width: parent.width
                            height: 112
                            // A new period builds a new chart, whose bars grow in again.
                            property string key: page.model.chartKey
                            onKeyChanged: { active = false; active = true }
                            sourceComponent: Component {
                                STBarChart {
                                    objectName: "chart"
                                    model: page.model
                                    Component.onCompleted: { model.chartWidth = width; model.chartHeight = height }
                                }
                            }
                        }

                        STLegend {
                            objectName: "legend"
                            width: parent.width
                            height: 16
                            model: page.model
                        }
                    }
                }

                STStatsRow {
                    objectName: "statsRow"
                    width: parent.width
                    tiles: page.model.tiles
                }
            }

            STMostUsedCard {
                id: mostUsed
                objectName: "mostUsed"
                width: 196
                height: leftColumn.height
                model: page.model
            }
        }
    }
}
