import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Weather

// The weather page: status, refresh and unit switch over a card with the sky, the focus column
// and the hourly and daily panels. State and rules live in WeatherPageModel; this file lays
// out and draws.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    // Kept hidden while the panel is closed (false), shown again on reopening (true).
    property bool pageShown: true
    readonly property real cardHeight: 288

    implicitWidth: 620
    implicitHeight: header.height + 8 + page.cardHeight + 6

    WeatherPageModel {
        id: pm
        measuring: page.isDuvivMeasuring
    }
    Component.onCompleted: pm.appear()
    Component.onDestruction: if (pageShown) pm.disappear()
    onPageShownChanged: if (pageShown) pm.appear(); else pm.disappear()

    Column {
        x: 4
        width: parent.width - 8
        spacing: 8

        Row {
            id: header
            spacing: 6
            height: 22

            Row {
                visible: pm.hasSnapshot
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Symbol {
                    visible: pm.hasError
                    anchors.verticalCenter: parent.verticalCenter
                    name: "exclamationmark.triangle.fill"
                    size: 8
                    color: "orange"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: pm.statusText
                    font.family: "Geist"
                    font.pixelSize: 9
                    color: "gray"
                    ToolTip.visible: statusHover.hovered
                    ToolTip.delay: 600
                    ToolTip.text: pm.statusTooltip
                    HoverHandler { id: statusHover }
                }
            }
            HomeTileButtonStyle {
                anchors.verticalCenter: parent.verticalCenter
                enabled: !pm.isLoading
                onClicked: pm.refresh()
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Refresh"
                Accessible.name: "Refresh weather"
                contentItem: Rectangle {
                    implicitWidth: 22
                    implicitHeight: 22
                    radius: 11
                    color: PanelPalette.faded(PanelPalette.primary, 0.08)
                    Symbol {
                        anchors.centerIn: parent
                        name: "arrow.clockwise"
                        size: 9
                        color: PanelPalette.primary
                        // Turns on the page's beat, with the sky and the placeholder.
                        WeatherSpinner {
                            id: spinner
                            running: pm.isLoading && page.visible && !page.isDuvivMeasuring
                        }
                        rotation: spinner.angle
                    }
                }
            }
            STSegmented {
                anchors.verticalCenter: parent.verticalCenter
                options: [false, true]
                titles: ["°C", "°F"]
                selection: pm.fahrenheit
                onSelected: (value) => pm.fahrenheit = value
            }
        }

        Item {
            id: card
            width: parent.width
            height: page.cardHeight

            Item {
                anchors.fill: parent

                WeatherSkyView {
                    anchors.fill: parent
                    cornerRadius: 18
                    scene: pm.skyScene
                    isDay: pm.skyIsDay
                    running: page.visible && !page.isDuvivMeasuring
                }

                Item {
                    id: main
                    anchors.fill: parent
                    // The forecast drawn once into a picture while it shows: the sky's steps
                    // under it then blend that picture again instead of drawing every text
                    // and panel over the changed part of the card.
                    layer.enabled: pm.hasSnapshot && !pm.searching
                    layer.smooth: true
                    opacity: pm.searching ? 0 : 1
                    scale: pm.searching ? 0.97 : 1
                    enabled: !pm.searching
                    Behavior on opacity { NumberAnimation { duration: 300 } }
                    Behavior on scale { NumberAnimation { duration: 300 } }

                    Row {
                        visible: pm.hasSnapshot
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12

                        Column {
                            id: focusColumn
                            width: 170
                            height: parent.height
                            opacity: pm.appeared ? 1 : 0
                            transform: Translate { y: pm.appeared ? 0 : 8 }
                            Behavior on opacity { NumberAnimation { duration: 450 } }

                            WXPlaceButton {
                                place: pm.place
                                onClicked: pm.openSearch()
                            }
                            Text {
                                topPadding: 1
                                text: pm.focus.label || ""
                                color: Qt.rgba(1, 1, 1, 0.72)
                                font.pixelSize: 10
                                font.weight: Font.Medium
                            }
                            Text {
                                topPadding: -4
                                bottomPadding: -4
                                text: (pm.focus.temperature || "") + "°"
                                color: "white"
                                font.pixelSize: 58
                                font.weight: Font.Thin
                            }
                            Row {
                                spacing: 5
                                WXConditionSymbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    symbolName: pm.focus.symbol || ""
                                    size: 13
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: pm.focus.condition || ""
                                    color: "white"
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }
                            }
                            Text {
                                topPadding: 2
                                text: pm.focus.highLow || ""
                                color: Qt.rgba(1, 1, 1, 0.85)
                                font.pixelSize: 11
                                font.weight: Font.Medium
                            }
                            Item {
                                width: 1
                                height: Math.max(8, focusColumn.height - y - grid.height)
                            }
                            Grid {
                                id: grid
                                columns: 2
                                columnSpacing: 6
                                rowSpacing: 6
                                width: parent.width
                                Repeater {
                                    model: pm.metrics
                                    WXMetricTile {
                                        required property var modelData
                                        width: (grid.width - 6) / 2
                                        metric: modelData
                                    }
                                }
                            }
                        }

                        Column {
                            width: parent.width - 170 - 12
                            height: parent.height
                            spacing: 8

                            // Hourly panel.
                            Rectangle {
                                id: hourly
                                width: parent.width
                                height: hourlyColumn.implicitHeight + 16
                                radius: 12
                                color: Qt.rgba(0, 0, 0, 0.16)
                                border.width: 0.5
                                border.color: Qt.rgba(1, 1, 1, 0.1)
                                opacity: pm.appeared ? 1 : 0
                                transform: Translate { y: pm.appeared ? 0 : 10 }
                                Column {
                                    id: hourlyColumn
                                    x: 8
                                    y: 8
                                    width: parent.width - 16
                                    spacing: 6
                                    WXPanelTitle {
                                        width: parent.width
                                        icon: "clock"
                                        text: pm.hourlySummary
                                    }
                                    ListView {
                                        width: parent.width
                                        height: 62
                                        orientation: ListView.Horizontal
                                        spacing: 2
                                        clip: true
                                        boundsBehavior: Flickable.StopAtBounds
                                        model: pm.hourCells
                                        delegate: WXHourCell {
                                            required property var modelData
                                            label: modelData.label
                                            symbol: modelData.symbol
                                            chance: modelData.chance
                                            value: modelData.value
                                            emphasized: modelData.emphasized
                                            hovered: modelData.hovered
                                            compactValue: modelData.compactValue
                                            onHover: (entered) => { if (modelData.hoverable) pm.hoverHour(modelData.date, entered) }
                                        }
                                    }
                                }
                            }

                            // Daily list.
                            Rectangle {
                                width: parent.width
                                height: parent.height - hourly.height - 8
                                radius: 12
                                color: Qt.rgba(0, 0, 0, 0.16)
                                border.width: 0.5
                                border.color: Qt.rgba(1, 1, 1, 0.1)
                                opacity: pm.appeared ? 1 : 0
                                transform: Translate { y: pm.appeared ? 0 : 12 }
                                Column {
                                    x: 8
                                    y: 8
                                    width: parent.width - 16
                                    height: parent.height - 16
                                    spacing: 4
                                    WXPanelTitle {
                                        id: dayTitle
                                        width: parent.width
                                        icon: "calendar"
                                        text: pm.dayListTitle
                                        uppercase: true
                                    }
                                    ListView {
                                        width: parent.width
                                        height: parent.height - dayTitle.height - 4
                                        spacing: 1
                                        clip: true
                                        boundsBehavior: Flickable.StopAtBounds
                                        model: pm.dayRows
                                        delegate: WXDayRow {
                                            required property var modelData
                                            width: ListView.view.width
                                            row: modelData
                                            page: pm
                                            onClicked: pm.selectDayRow(modelData.index)
                                        }
                                    }
                                }
                            }
                        }
                    }

                    WXErrorState {
                        anchors.fill: parent
                        visible: !pm.hasSnapshot && pm.hasError && !pm.isLoading
                        symbol: pm.errorSymbol
                        title: pm.errorTitle
                        message: pm.errorMessage
                        onRetry: pm.refresh()
                        onSearch: pm.openSearch()
                    }
                    WXLoadingState {
                        anchors.fill: parent
                        visible: !pm.hasSnapshot && !(pm.hasError && !pm.isLoading)
                    }
                }

                Loader {
                    anchors.fill: parent
                    active: pm.searching
                    sourceComponent: WXCitySearch { model: pm.citySearch; radius: 18 }
                }
            }

            // The card's corners and outline.
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: "transparent"
                border.width: 0.5
                border.color: Qt.rgba(1, 1, 1, 0.12)
            }
        }
    }
}
