import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Sounds

// The Sounds page: eight live-synthesised ambient sounds mixed on tiles, three presets,
// "Stop all" and the master level. Everything shown comes from the sound store through
// SoundsPageModel; this file lays out and draws.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    property bool appeared: false
    property real bodyHeight: 252
    // Its height is the header's and the body's, whatever the body shows: the panel is fitted
    // to this page itself, never to a second copy built to be measured.
    readonly property bool measuresInPlace: true
    property SoundsPageModel model: ownModel

    readonly property color primary: darkMode ? "white" : "black"
    readonly property color secondary: darkMode ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(0, 0, 0, 0.5)
    readonly property color grey: "#8e8e93"
    readonly property color green: "#30d158"
    readonly property color tertiaryFill: darkMode ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.08)
    readonly property int springMs: Spring.durationMs(0.5, 0.85)

    implicitWidth: 568
    implicitHeight: column.implicitHeight + 6

    SoundsPageModel { id: ownModel }

    Component.onCompleted: if (!isDuvivMeasuring) appeared = true

    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    Column {
        id: column
        x: 4
        width: parent.width - 8
        spacing: 8

        ProtoHeader {
            width: parent.width
            view: "sounds"
            darkMode: page.darkMode
            trailing: Component {
                Row {
                    spacing: 6
                    // The status pill.
                    Rectangle {
                        objectName: "soundsStatusPill"
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: pillRow.implicitWidth + 16
                        implicitHeight: 20
                        radius: 10
                        color: page.tertiaryFill
                        Row {
                            id: pillRow
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 5
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 5; height: 5; radius: 2.5
                                color: page.model.statusLive ? page.green : page.tint(page.grey, 0.6)
                            }
                            Text {
                                objectName: "soundsStatusText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.model.statusText
                                textFormat: Text.PlainText
                                color: page.grey
                                font.family: "Geist Tabular"; font.weight: Font.Medium; font.pixelSize: 9
                            }
                        }
                    }
                    SoundMuteButton {
                        objectName: "soundsMuteButton"
                        anchors.verticalCenter: parent.verticalCenter
                        darkMode: page.darkMode
                    }
                }
            }
        }

        Item {
            id: body
            width: parent.width
            height: page.bodyHeight

            Grid {
                id: grid
                width: parent.width
                columns: 4
                columnSpacing: 8
                rowSpacing: 8

                Repeater {
                    model: page.model.tiles
                    delegate: Item {
                        id: tile
                        required property int index
                        required property string title
                        required property string symbol
                        required property color tint
                        required property bool on
                        required property bool playing
                        required property real meterFill
                        required property string valueText
                        required property string accessibleValue

                        objectName: "soundTile" + index
                        width: (grid.width - 3 * grid.columnSpacing) / 4
                        height: tileColumn.implicitHeight + 20
                        opacity: page.appeared ? 1 : 0
                        transform: Translate {
                            y: page.appeared ? 0 : 8
                            Behavior on y {
                                enabled: !page.isDuvivMeasuring
                                SequentialAnimation {
                                    PauseAnimation { duration: tile.index * 25 }
                                    NumberAnimation { duration: page.springMs; easing: Spring.easing(0.5, 0.85) }
                                }
                            }
                        }
                        Behavior on opacity {
                            enabled: !page.isDuvivMeasuring
                            SequentialAnimation {
                                PauseAnimation { duration: tile.index * 25 }
                                NumberAnimation { duration: page.springMs; easing: Spring.easing(0.5, 0.85) }
                            }
                        }

                        Rectangle {
                            anchors.fill: parent
                            radius: 12
                            color: tile.on ? page.tint(tile.tint, 0.08)
                                           : page.tint(page.primary, tileMouse.containsMouse ? 0.07 : 0.04)
                            border.width: 1
                            border.color: tile.on ? page.tint(tile.tint, 0.28) : page.tint(page.primary, 0.04)
                            Behavior on color { ColorAnimation { duration: 600; easing.type: Easing.OutCubic } }
                        }
                        MouseArea {
                            id: tileMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: page.model.toggle(tile.index)
                        }

                        Column {
                            id: tileColumn
                            x: 10
                            y: 10
                            width: parent.width - 20
                            spacing: 8

                            DotMeter {
                                id: meter
                                objectName: "soundMeter" + tile.index
                                width: parent.width
                                height: 42
                                columns: 12
                                rows: 4
                                fill: tile.on && page.appeared ? tile.meterFill : 0
                                tint: page.model.muted ? page.grey : tile.tint
                                trackColor: page.primary
                                playing: tile.playing
                                onLevelSet: (value) => page.model.setLevel(tile.index, value)
                                Behavior on fill {
                                    enabled: !meter.pressed && !page.isDuvivMeasuring
                                    NumberAnimation { duration: page.appeared ? 600 : 900; easing.type: Easing.OutCubic }
                                }
                            }

                            Item {
                                width: parent.width
                                height: Math.max(value.height, nameRow.height)
                                Text {
                                    id: value
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - nameRow.width - 6
                                    text: tile.valueText
                                    textFormat: Text.PlainText
                                    color: tile.on ? page.primary : page.tint(page.grey, 0.7)
                                    font.family: "Geist Tabular"; font.weight: Font.DemiBold; font.pixelSize: 22
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPixelSize: 15
                                    elide: Text.ElideNone
                                    maximumLineCount: 1
                                }
                                Row {
                                    id: nameRow
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 6
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: tile.title
                                        textFormat: Text.PlainText
                                        color: tile.on ? page.secondary : page.grey
                                        font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10
                                    }
                                    // The badge.
                                    Rectangle {
                                        readonly property bool lit: tile.on && !page.model.muted
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 24; height: 24; radius: 7
                                        color: lit ? page.tint(tile.tint, 0.18) : page.tint(page.primary, 0.06)
                                        Accessible.ignored: true
                                        Symbol {
                                            anchors.centerIn: parent
                                            name: tile.symbol
                                            color: parent.lit ? tile.tint : page.grey
                                            size: 13
                                        }
                                    }
                                }
                            }
                        }

                        Accessible.role: Accessible.Button
                        Accessible.name: tile.title
                        Accessible.description: tile.accessibleValue
                        Accessible.onPressAction: page.model.toggle(tile.index)
                        Accessible.onIncreaseAction: page.model.increase(tile.index)
                        Accessible.onDecreaseAction: page.model.decrease(tile.index)
                    }
                }
            }

            // The control bar.
            RowLayout {
                id: bar
                objectName: "soundsControlBar"
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 6
                opacity: page.appeared ? 1 : 0
                Behavior on opacity {
                    enabled: !page.isDuvivMeasuring
                    NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) }
                }

                Repeater {
                    model: page.model.presets
                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        required property int index
                        objectName: "soundPreset" + modelData.name
                        implicitWidth: chipRow.implicitWidth + 16
                        implicitHeight: 22
                        radius: 11
                        color: page.tint(page.primary, modelData.current ? 0.12 : 0.05)
                        Row {
                            id: chipRow
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: chip.modelData.icon
                                color: chip.modelData.current ? page.primary : page.grey
                                size: 9
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.modelData.name
                                textFormat: Text.PlainText
                                color: chip.modelData.current ? page.primary : page.grey
                                font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                            }
                        }
                        TapHandler { onTapped: page.model.applyPreset(chip.index) }
                        Accessible.role: Accessible.Button
                        Accessible.name: chip.modelData.name
                        Accessible.onPressAction: page.model.applyPreset(chip.index)
                    }
                }

                Rectangle {
                    objectName: "soundsStopAll"
                    implicitWidth: 22
                    implicitHeight: 22
                    radius: 11
                    color: page.tint(page.primary, 0.05)
                    enabled: page.model.anyOn
                    Symbol {
                        anchors.centerIn: parent
                        name: "stop.fill"
                        color: page.model.anyOn ? page.primary : page.grey
                        size: 9
                    }
                    TapHandler { onTapped: page.model.stopAll() }
                    HoverHandler { id: stopHover }
                    ToolTip.visible: stopHover.hovered
                    ToolTip.delay: 800
                    ToolTip.text: "Stop all"
                    Accessible.role: Accessible.Button
                    Accessible.name: "Stop all"
                    Accessible.onPressAction: if (page.model.anyOn) page.model.stopAll()
                }

                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }

                Item {
                    implicitWidth: 14
                    implicitHeight: 14
                    Symbol {
                        anchors.centerIn: parent
                        name: page.model.speakerSymbol
                        color: page.grey
                        size: 10
                    }
                }

                DotMeter {
                    id: masterMeter
                    objectName: "soundsMasterMeter"
                    Layout.preferredWidth: 128
                    Layout.preferredHeight: 10
                    columns: 16
                    rows: 1
                    fill: page.appeared ? page.model.master : 0
                    tint: page.model.muted ? page.grey : page.primary
                    trackColor: page.primary
                    playing: false
                    onLevelSet: (value) => page.model.setMaster(value)
                    Behavior on fill {
                        enabled: !masterMeter.pressed && !page.isDuvivMeasuring
                        NumberAnimation { duration: 700; easing.type: Easing.OutCubic }
                    }
                    Accessible.role: Accessible.Slider
                    Accessible.name: "Master level"
                }

                Text {
                    objectName: "soundsMasterText"
                    Layout.preferredWidth: 32
                    horizontalAlignment: Text.AlignRight
                    text: page.model.masterText
                    textFormat: Text.PlainText
                    color: page.model.muted ? page.grey : page.primary
                    font.family: "Geist Tabular"; font.weight: Font.DemiBold; font.pixelSize: 10
                }
            }
        }
    }
}
