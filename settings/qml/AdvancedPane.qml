import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Tindral.Platform
import Tindral.Settings

// The accent colour, the notch window's appearance and its behaviour.
PaneScaffold {
    id: pane
    title: "Advanced"
    AdvancedPaneModel { id: rules }
    // Read again each time it comes on screen (panes are kept while the window lives).
    readonly property bool onScreen: pane.visible && pane.Window.window !== null && pane.Window.window.visible
    onOnScreenChanged: if (onScreen) { rules.loadCustomColor(); rules.refreshPresetSelection() }
    Component.onCompleted: { rules.loadCustomColor(); rules.refreshPresetSelection() }

    FormSection {
        title: "Accent color"
        footer: "Choose between your system accent color or customize it with your own selection."
        footerAlignment: Text.AlignRight
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 16
            Row {
                objectName: "accentMode"
                spacing: 0
                Repeater {
                    model: ["System", "Custom"]
                    delegate: Rectangle {
                        required property string modelData
                        required property int index
                        readonly property bool chosen: rules.useCustomAccentColor === (index === 1)
                        objectName: "mode:" + modelData
                        width: 90
                        height: 24
                        radius: 6
                        color: chosen ? SettingsTheme.accent : SettingsTheme.control
                        border.color: SettingsTheme.separator
                        Text {
                            anchors.centerIn: parent
                            text: modelData
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: chosen ? "white" : SettingsTheme.text
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: { rules.useCustomAccentColor = index === 1; rules.refreshPresetSelection() }
                        }
                    }
                }
            }
            RowLayout {
                visible: !rules.useCustomAccentColor
                spacing: 12
                AccentCircleButton { isSelected: true; color: rules.systemAccentColor; isSystemDefault: true }
                ColumnLayout {
                    spacing: 2
                    Text { text: "Using System Accent"; textFormat: Text.PlainText; font.pixelSize: 13; color: SettingsTheme.text }
                    Text {
                        text: "Your desktop's accent color"
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: SettingsTheme.secondaryText
                    }
                }
                Item { Layout.fillWidth: true }
            }
            ColumnLayout {
                visible: rules.useCustomAccentColor
                Layout.fillWidth: true
                spacing: 12
                Text {
                    text: "Color Presets"
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: SettingsTheme.secondaryText
                }
                Row {
                    spacing: 12
                    Repeater {
                        model: rules.presets
                        delegate: AccentCircleButton {
                            required property var modelData
                            objectName: "preset:" + modelData.name
                            isSelected: rules.selectedPreset === modelData.name
                            color: modelData.color
                            onClicked: rules.selectPreset(modelData.name)
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; Layout.topMargin: 4; Layout.bottomMargin: 4; height: 1; color: SettingsTheme.separator }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        spacing: 2
                        Text { text: "Pick a Color"; textFormat: Text.PlainText; font.pixelSize: 13; color: SettingsTheme.text }
                        Text { text: "Choose any color"; textFormat: Text.PlainText; font.pixelSize: 11; color: SettingsTheme.secondaryText }
                    }
                    Item { Layout.fillWidth: true }
                    Rectangle {
                        objectName: "colorWell"
                        width: 44
                        height: 24
                        radius: 6
                        color: SettingsTheme.control
                        border.color: SettingsTheme.separator
                        Rectangle { anchors.fill: parent; anchors.margins: 4; radius: 3; color: rules.customColor }
                        MouseArea { anchors.fill: parent; onClicked: rules.openColorDialog(pane.Window.window) }
                    }
                }
            }
        }
    }

    FormSection {
        title: "Window Appearance"
        ToggleRow { label: "Enable window shadow"; key: "enableShadow" }
        ToggleRow { label: "Corner radius scaling"; key: "cornerRadiusScaling" }
    }

    FormSection {
        title: "App icon"
        badge: "Coming soon"
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            enabled: false
            Item { Layout.fillWidth: true }
            ColumnLayout {
                spacing: 6
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    width: 80
                    height: 80
                    radius: 20
                    color: "transparent"
                    border.width: 2.5
                    border.color: SettingsTheme.accent
                    SettingsLogo {
                        anchors.fill: parent
                        anchors.margins: 6
                    }
                }
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: caption.implicitWidth + 20
                    implicitHeight: caption.implicitHeight + 6
                    radius: height / 2
                    color: SettingsTheme.accent
                    Text {
                        id: caption
                        anchors.centerIn: parent
                        text: "Default"
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: "white"
                    }
                }
            }
            Item { Layout.fillWidth: true }
        }
    }

    FormSection {
        title: "Window Behavior"
        ToggleRow { label: "Extend hover area"; key: "extendHoverArea" }
        ToggleRow { label: "Hide title bar"; key: "hideTitleBar" }
        ToggleRow {
            label: "Show notch on lock screen"
            key: "showOnLockScreen"
            enabled: false
            note: rules.lockScreenNote
        }
        ToggleRow {
            label: "Hide from screen recording"
            key: "hideFromScreenRecording"
            enabled: false
            note: rules.screenRecordingNote
        }
    }
}
