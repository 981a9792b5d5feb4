import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Stats

// The statistics tab: the header; the three metric tiles over the chart card beside the disk,
// battery and system cards; the energy section across the width. While shown it keeps the
// sampler, the energy monitor and the power history's live period running. State and rules
// live in StatsPageModel; this file lays out and draws.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    // Its height is its column's, laid out from what its model holds now and never animated:
    // the panel is fitted to this page itself, never to a second copy built to be measured.
    readonly property bool measuresInPlace: true
    // Kept hidden while the panel is closed (false), shown again on reopening (true).
    property bool pageShown: true
    property string metric: "cpu"
    property StatsPageModel model: ownModel

    implicitWidth: 568
    implicitHeight: column.implicitHeight + 6

    StatsPageModel { id: ownModel }

    Component.onCompleted: {
        page.model.selectMetric(page.metric)
        if (!isDuvivMeasuring) {
            page.model.appear()
            page.model.energyShown()
        }
    }
    Component.onDestruction: {
        if (!isDuvivMeasuring && pageShown) {
            page.model.energyHidden()
            page.model.disappear()
        }
    }
    onPageShownChanged: {
        if (isDuvivMeasuring)
            return
        if (pageShown) {
            page.model.selectMetric(page.metric)
            page.model.appear()
            page.model.energyShown()
        } else {
            page.model.energyHidden()
            page.model.disappear()
        }
    }

    Column {
        id: column
        x: 4
        width: parent.width - 8
        spacing: 8

        ProtoHeader {
            width: parent.width
            view: "stats"
            darkMode: page.darkMode
            trailing: Component { Item { width: 1; height: 1 } }
        }

        Row {
            width: parent.width
            spacing: 8

            Column {
                id: left
                width: parent.width - 172 - 8
                spacing: 8
                Row {
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: page.model.tiles
                        StatsTile {
                            required property var modelData
                            objectName: "tile-" + modelData.key
                            width: (left.width - 12) / 3
                            tileData: modelData
                            onClicked: page.model.selectMetric(modelData.key)
                        }
                    }
                }
                StatsChartCard {
                    width: parent.width
                    model: page.model
                }
            }

            Column {
                width: 172
                spacing: 6

                StatsSideCard {
                    objectName: "diskCard"
                    width: parent.width
                    readonly property var card: page.model.diskCard
                    symbolName: "internaldrive"
                    title: "Disk"
                    tint: card.tint
                    help: card.canOpen ? card.help : ""
                    onClicked: page.model.openDisk()
                    Text {
                        visible: !page.model.diskCard.read
                        text: "Reading volume…"
                        textFormat: Text.PlainText
                        color: "#8e8e93"
                        font.family: "Geist"; font.pixelSize: 10
                    }
                    Column {
                        readonly property var card: page.model.diskCard
                        visible: card.read
                        width: parent.width
                        spacing: 4
                        Row {
                            width: parent.width
                            spacing: 3
                            Text { id: freeText; text: parent.parent.card.free; textFormat: Text.PlainText; color: PanelPalette.primary; font.family: "Geist Tabular"; font.weight: Font.Bold; font.pixelSize: 12 }
                            Text { anchors.baseline: freeText.baseline; text: "free"; textFormat: Text.PlainText; color: "#8e8e93"; font.family: "Geist"; font.pixelSize: 9 }
                            Item { width: parent.width - freeText.width - 30 - diskPercent.width; height: 1 }
                            Text { id: diskPercent; anchors.baseline: freeText.baseline; text: parent.parent.card.percent; textFormat: Text.PlainText; color: "#8e8e93"; font.family: "Geist Tabular"; font.weight: Font.Medium; font.pixelSize: 9 }
                        }
                        StatsBar { width: parent.width; fraction: parent.card.fraction; tint: parent.card.tint }
                    }
                }

                StatsSideCard {
                    objectName: "batteryCard"
                    width: parent.width
                    readonly property var card: page.model.batteryCard
                    symbolName: card.symbol
                    title: card.title
                    tint: card.tint
                    pulsing: card.pulsing
                    help: card.canOpen ? card.help : ""
                    onClicked: page.model.openPower()
                    Column {
                        readonly property var card: page.model.batteryCard
                        visible: !card.present
                        spacing: 1
                        Text { text: "AC power"; textFormat: Text.PlainText; color: PanelPalette.primary; font.family: "Geist"; font.weight: Font.Bold; font.pixelSize: 12 }
                        Text { text: "No battery installed"; textFormat: Text.PlainText; color: "#8e8e93"; font.family: "Geist"; font.pixelSize: 9 }
                    }
                    Column {
                        readonly property var card: page.model.batteryCard
                        visible: card.present
                        width: parent.width
                        spacing: 4
                        Row {
                            width: parent.width
                            spacing: 3
                            NumericText { id: levelText; text: parent.parent.card.level || ""; color: PanelPalette.primary; font.family: "Geist Tabular"; font.weight: Font.Bold; font.pixelSize: 12 }
                            Item { width: parent.width - levelText.width - healthText.width - 6; height: 1 }
                            Text {
                                id: healthText
                                objectName: "batteryDetail"
                                anchors.bottom: levelText.bottom
                                width: Math.min(implicitWidth, parent.width - levelText.width - 6)
                                text: parent.parent.card.detail || ""
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 7
                                color: "#8e8e93"
                                font.family: "Geist Tabular"; font.pixelSize: 9
                            }
                        }
                        StatsBar { width: parent.width; fraction: parent.card.fraction || 0; tint: parent.card.tint }
                    }
                }

                StatsSideCard {
                    objectName: "systemCard"
                    width: parent.width
                    readonly property var card: page.model.systemCard
                    symbolName: card.symbol
                    title: "System"
                    tint: card.tint
                    pulsing: card.pulsing
                    help: card.canOpen ? card.help : ""
                    onClicked: page.model.openSystemMonitor()
                    Row {
                        readonly property var card: page.model.systemCard
                        width: parent.width
                        spacing: 3
                        NumericText { id: uptimeText; text: parent.card.uptime; color: PanelPalette.primary; font.family: "Geist Tabular"; font.weight: Font.Bold; font.pixelSize: 12 }
                        Text { anchors.bottom: uptimeText.bottom; text: "up"; textFormat: Text.PlainText; color: "#8e8e93"; font.family: "Geist"; font.pixelSize: 9 }
                        Item { width: parent.width - uptimeText.width - 20 - badge.width; height: 1 }
                        Rectangle {
                            id: badge
                            objectName: "thermalBadge"
                            anchors.verticalCenter: uptimeText.verticalCenter
                            width: badgeText.implicitWidth + 10
                            height: badgeText.implicitHeight + 2
                            radius: height / 2
                            color: parent.card.pulsing ? parent.card.tint : PanelPalette.faded(parent.card.tint, 0.15)
                            Text {
                                id: badgeText
                                anchors.centerIn: parent
                                text: parent.parent.card.label
                                textFormat: Text.PlainText
                                color: parent.parent.card.pulsing ? "white" : parent.parent.card.tint
                                font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                            }
                        }
                    }
                }
            }
        }

        StatsEnergySection {
            objectName: "statsEnergySection"
            width: parent.width
            model: page.model
        }
    }
}
