import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Shell
import Tindral.Settings

// How the notch looks: tabs, the player's colouring, the music visualizer with the custom
// animations, the mirror and the idle face.
PaneScaffold {
    id: pane
    title: "Appearance"
    AppearancePaneModel { id: rules }
    VisualizerListModel { id: visualizers }
    Setting { id: spectrogram; key: "useMusicVisualizer" }

    FormSection {
        title: "General"
        FormRow {
            label: "Always show tabs"
            SettingsSwitch {
                objectName: "alwaysShowTabs"
                checked: rules.alwaysShowTabs
                onToggled: { rules.alwaysShowTabs = checked; checked = Qt.binding(() => rules.alwaysShowTabs) }
            }
        }
        ToggleRow { label: "Show settings icon in notch"; key: "settingsIconInDuviv" }
    }

    FormSection {
        title: "Media"
        ToggleRow { label: "Colored spectrogram"; key: "coloredSpectrogram" }
        ToggleRow { label: "Player tinting"; key: "playerColorTinting" }
        ToggleRow { label: "Enable blur effect behind album art"; key: "lightingEffect" }
        FormRow {
            label: "Slider color"
            SettingsPicker {
                model: rules.sliderColorChoices
                currentIndex: rules.sliderColorIndex
                onActivated: (index) => rules.sliderColorIndex = index
            }
        }
    }

    FormSection {
        title: "Custom music live activity animation"
        badge: "Coming soon"
        FormRow {
            label: "Use music visualizer spectrogram"
            enabled: false
            SettingsSwitch { objectName: "useMusicVisualizer"; checked: spectrogram.value === true }
        }
        FormRow {
            visible: rules.animationPickerShown
            label: "Selected animation"
            SettingsPicker {
                objectName: "selectedAnimation"
                model: visualizers.names
                currentIndex: visualizers.selectedIndex
                onActivated: (index) => visualizers.chooseSelected(index)
            }
        }
        FormRow {
            objectName: "noAnimationRow"
            visible: rules.noAnimationRowShown
            label: "Selected animation"
            detail: "No custom animation available"
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        RowLayout {
            spacing: 0
            Layout.leftMargin: 4
            Text {
                text: "Custom vizualizers (Lottie)"
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.bold: true
                color: SettingsTheme.text
            }
            Text {
                text: visualizers.countText
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: SettingsTheme.secondaryText
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(120, list.contentHeight + 10) + 24
            radius: 8
            color: SettingsTheme.group
            border.color: SettingsTheme.separator
            clip: true
            ListView {
                id: list
                objectName: "visualizerList"
                anchors.fill: parent
                anchors.margins: 5
                anchors.bottomMargin: 29
                interactive: false
                model: visualizers.rows
                delegate: Rectangle {
                    required property var modelData
                    required property int index
                    width: list.width
                    height: 34
                    radius: 5
                    color: modelData.highlighted ? SettingsTheme.accent : "transparent"
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 6
                        anchors.rightMargin: 8
                        spacing: 8
                        Symbol { name: "music.note"; size: 18; color: modelData.highlighted ? "white" : SettingsTheme.accent }
                        Text {
                            Layout.fillWidth: true
                            text: modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            color: modelData.highlighted ? "white" : SettingsTheme.text
                        }
                        Text {
                            visible: modelData.selected
                            text: "selected"
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: modelData.highlighted ? "white" : SettingsTheme.secondaryText
                        }
                    }
                    MouseArea { anchors.fill: parent; onClicked: visualizers.toggleHighlight(index) }
                }
            }
            Text {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -11
                visible: visualizers.count === 0
                text: "No custom visualizer"
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: SettingsTheme.secondaryText
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 24
                color: SettingsTheme.fill
                Rectangle { width: parent.width; height: 1; color: SettingsTheme.separator }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 10
                    spacing: 5
                    Item {
                        width: 20; height: 16
                        Symbol { anchors.centerIn: parent; name: "plus"; size: 12; color: SettingsTheme.secondaryText }
                        MouseArea { objectName: "addVisualizer"; anchors.fill: parent; onClicked: visualizers.openSheet() }
                    }
                    Rectangle { width: 1; height: 16; color: SettingsTheme.separator }
                    Item {
                        width: 20; height: 16
                        Symbol { anchors.centerIn: parent; name: "minus"; size: 12; color: SettingsTheme.secondaryText }
                        MouseArea { anchors.fill: parent; onClicked: visualizers.removeHighlighted() }
                    }
                }
            }
        }
    }

    FormSection {
        title: "Additional features"
        ToggleRow {
            label: "Enable mirror"
            key: "showMirror"
            enabled: rules.cameraAvailable
        }
        FormRow {
            label: "Mirror shape"
            SettingsPicker {
                model: rules.mirrorShapeChoices
                currentIndex: rules.mirrorShapeIndex
                onActivated: (index) => rules.mirrorShapeIndex = index
            }
        }
        ToggleRow { label: "Show cool face animation while inactive"; key: "showNotHumanFace" }
    }

    Popup {
        id: sheet
        objectName: "addSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 380
        modal: true
        visible: visualizers.sheetOpen
        onClosed: if (visualizers.sheetOpen) visualizers.cancelSheet()
        padding: 20
        background: Rectangle { radius: 10; color: SettingsTheme.group; border.color: SettingsTheme.separator }
        contentItem: ColumnLayout {
            spacing: 10
            Text {
                text: "Add new visualizer"
                textFormat: Text.PlainText
                font.pixelSize: 22
                font.bold: true
                color: SettingsTheme.text
            }
            SettingsTextField {
                Layout.fillWidth: true
                placeholderText: "Name"
                text: visualizers.sheetName
                onTextEdited: visualizers.sheetName = text
            }
            SettingsTextField {
                objectName: "visualizerUrl"
                Layout.fillWidth: true
                placeholderText: "Lottie JSON URL"
                text: visualizers.sheetUrl
                onTextEdited: visualizers.sheetUrl = text
            }
            RowLayout {
                Layout.fillWidth: true
                Text { text: "Speed"; textFormat: Text.PlainText; font.pixelSize: 13; color: SettingsTheme.text }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 40 }
                Text {
                    text: visualizers.speedText
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    font.pixelSize: 13
                    color: SettingsTheme.secondaryText
                }
                SettingsSlider {
                    implicitWidth: 140
                    from: 0
                    to: 2
                    stepSize: 0.1
                    snapMode: Slider.SnapAlways
                    value: visualizers.sheetSpeed
                    onMoved: visualizers.sheetSpeed = value
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                SettingsButton { Layout.fillWidth: true; text: "Cancel"; onClicked: visualizers.cancelSheet() }
                SettingsButton {
                    objectName: "addButton"
                    Layout.fillWidth: true
                    text: "Add"
                    prominent: true
                    enabled: visualizers.canAdd
                    onClicked: visualizers.addFromSheet()
                }
            }
        }
    }
}
