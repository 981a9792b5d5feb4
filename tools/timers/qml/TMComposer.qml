import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Timers

// The new-countdown card: a name, an amount on the wheel in minutes or seconds, five preset
// chips, the clock time it would end at and the start button. It owns no timer: starting
// hands the seconds and the title to `start`, and the page adds the countdown.
//   TMComposer { width: 206; onStart: (seconds, title) => TimersStore.add(title, seconds) }
Item {
    id: root

    signal start(real seconds, string title)

    implicitWidth: 206
    implicitHeight: 148 + 22 + 22 + 34 + 3 * 8 + 24
    readonly property color primary: PanelPalette.primary

    TMComposerModel {
        id: composer
        active: root.visible
        onStartRequested: (seconds, title) => root.start(seconds, title)
    }

    Keys.onReturnPressed: composer.startCountdown()
    Keys.onEnterPressed: composer.startCountdown()

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: PanelPalette.faded(root.primary, 0.07)
        border.width: 0.5
        border.color: PanelPalette.faded(root.primary, 0.08)
    }

    Column {
        id: stack
        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        // Name row.
        Rectangle {
            width: stack.width
            height: 22
            radius: 11
            color: PanelPalette.faded(root.primary, 0.06)
            Row {
                x: 8
                width: parent.width - 16
                height: parent.height
                spacing: 5
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "tag.fill"
                    size: 8
                    color: PanelPalette.faded(root.primary, 0.45)
                }
                TextInput {
                    id: nameField
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 13
                    clip: true
                    color: root.primary
                    selectionColor: PanelPalette.faded(root.primary, 0.25)
                    font.family: "Geist"
                    font.weight: Font.Medium
                    font.pixelSize: 11
                    onTextEdited: composer.label = text
                    onAccepted: composer.startCountdown()
                    Text {
                        visible: nameField.text.length === 0
                        text: "Name this timer"
                        color: PanelPalette.faded(root.primary, 0.35)
                        font: nameField.font
                    }
                    Connections {
                        target: composer
                        function onLabelChanged() {
                            if (nameField.text !== composer.label)
                                nameField.text = composer.label
                        }
                    }
                }
            }
        }

        // Wheel row.
        Row {
            height: 148
            spacing: 8
            TMWheel {
                width: 66
                height: 148
                value: composer.value
                count: composer.wheelCount
                rowHeight: 36
                onEdited: (v) => composer.value = v
            }
            TMHoverDimStyle {
                id: unitSwitch
                anchors.verticalCenter: parent.verticalCenter
                onClicked: composer.toggleUnit()
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: composer.unitTooltip
                Accessible.name: composer.unitAccessibleName
                contentItem: Item {
                    implicitWidth: unitRow.implicitWidth
                    implicitHeight: 30
                    clip: true
                    Row {
                        id: unitRow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        Text {
                            id: unitText
                            anchors.verticalCenter: parent.verticalCenter
                            text: composer.unitText
                            color: root.primary
                            font.family: "Geist"
                            font.pixelSize: 24
                            // A new unit pushes in from the bottom edge.
                            onTextChanged: push.restart()
                            transform: Translate { id: unitShift }
                            NumberAnimation {
                                id: push
                                target: unitShift; property: "y"
                                from: 30; to: 0
                                duration: Spring.durationMs(0.35, 0.8); easing: Spring.easing(0.35, 0.8)
                            }
                        }
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron.up.chevron.down"
                            size: 8
                            color: PanelPalette.faded(root.primary, 0.4)
                        }
                    }
                }
            }
        }

        // Preset row.
        Item {
            id: presets
            width: stack.width
            height: 22
            readonly property real chipWidth: (width - 4 * 4) / 5

            // The filled capsule slides from the old chip to the new one.
            Rectangle {
                id: thumb
                readonly property int at: composer.presets.indexOf(composer.selectedPreset)
                visible: at >= 0
                x: Math.max(0, at) * (presets.chipWidth + 4)
                width: presets.chipWidth
                height: 22
                radius: 11
                color: root.primary
                Behavior on x {
                    NumberAnimation { duration: Spring.durationMs(0.35, 0.8); easing: Spring.easing(0.35, 0.8) }
                }
            }
            Row {
                spacing: 4
                Repeater {
                    model: composer.presets
                    delegate: HomeTileButtonStyle {
                        id: chip
                        readonly property bool selected: composer.selectedPreset === modelData
                        width: presets.chipWidth
                        height: 22
                        onClicked: composer.pickPreset(modelData)
                        Accessible.name: modelData + " minutes"
                        contentItem: Rectangle {
                            radius: 11
                            color: chip.selected ? "transparent" : PanelPalette.faded(root.primary, 0.07)
                            Text {
                                anchors.centerIn: parent
                                text: modelData + "m"
                                color: chip.selected ? PanelPalette.windowBackground : PanelPalette.faded(root.primary, 0.75)
                                font.family: "Geist"
                                font.weight: chip.selected ? Font.DemiBold : Font.Medium
                                font.pixelSize: 10
                            }
                        }
                    }
                }
            }
        }
    }

    // Bottom row: the end-time preview and the start button.
    Item {
        x: 12
        width: root.width - 24
        height: 34
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12

        Column {
            anchors.bottom: parent.bottom
            spacing: 0
            Text {
                text: "ENDS"
                color: PanelPalette.faded(root.primary, 0.4)
                font.family: "Geist"
                font.weight: Font.DemiBold
                font.pixelSize: 8
            }
            Text {
                id: endsLabel
                text: composer.endsText
                color: PanelPalette.faded(root.primary, 0.75)
                font.family: "Geist Tabular"
                font.weight: Font.Medium
                font.pixelSize: 11
            }
        }

        TMLiftStyle {
            id: startButton
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 80
            height: 34
            onClicked: composer.startCountdown()
            Accessible.name: composer.startAccessibleName
            readonly property color green: TMStyle.startGreen(PanelPalette.dark)
            contentItem: Rectangle {
                radius: 17
                color: TMStyle.startFill(PanelPalette.dark)
                border.width: 0.5
                border.color: Qt.rgba(startButton.green.r, startButton.green.g, startButton.green.b, 0.18)
                Text {
                    anchors.centerIn: parent
                    text: "Start"
                    color: startButton.green
                    font.family: "Geist"
                    font.weight: Font.DemiBold
                    font.pixelSize: 15
                    opacity: composer.showingCheck ? 0 : 1
                    scale: composer.showingCheck ? 0.8 : 1
                    Behavior on opacity { NumberAnimation { duration: 200 } }
                    Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.3, 0.7); easing: Spring.easing(0.3, 0.7) } }
                }
                Symbol {
                    id: check
                    anchors.centerIn: parent
                    name: "checkmark"
                    size: 13
                    color: startButton.green
                    opacity: composer.showingCheck ? 1 : 0
                    scale: composer.showingCheck ? 1 : 0.5
                    Behavior on opacity { NumberAnimation { duration: 200 } }
                    Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.3, 0.7); easing: Spring.easing(0.3, 0.7) } }
                    // Each start bounces the mark.
                    property int confirmed: composer.confirmed
                    onConfirmedChanged: bounce.restart()
                    SequentialAnimation {
                        id: bounce
                        NumberAnimation { target: check; property: "anchors.verticalCenterOffset"; to: -3; duration: 120; easing.type: Easing.OutQuad }
                        NumberAnimation { target: check; property: "anchors.verticalCenterOffset"; to: 0; duration: 260; easing.type: Easing.OutBack }
                    }
                }
            }
        }
    }
}
