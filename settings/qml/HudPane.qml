import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Tindral.Platform
import Tindral.Settings

// The notch's own volume and brightness indicators.
PaneScaffold {
    id: pane
    title: "HUDs"
    HudPaneModel {
        id: rules
        // Asks the helper only while the pane is on screen.
        shown: pane.visible && pane.Window.window !== null && pane.Window.window.visible
    }
    Setting { id: gradient; key: "enableGradient" }
    Setting { id: inlineStyle; key: "inlineHUD" }

    FormSection {
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 0   // the description wraps; the switch keeps its place
                spacing: 2
                Text {
                    text: "Replace system HUD"
                    font.pixelSize: 14
                    font.bold: true
                    color: SettingsTheme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: "Replaces the desktop's volume, display brightness, and keyboard brightness indicators with a custom design."
                    wrapMode: Text.WordWrap
                    font.pixelSize: 12
                    color: SettingsTheme.secondaryText
                }
            }
            SettingsSwitch {
                objectName: "hudReplacement"
                Layout.leftMargin: 28
                enabled: rules.accessibilityAuthorized
                opacity: enabled ? 1 : 0.45
                checked: rules.hudReplacement
                onToggled: { rules.hudReplacement = checked; checked = Qt.binding(() => rules.hudReplacement) }
            }
        }
        ColumnLayout {
            visible: !rules.accessibilityAuthorized
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 10
            spacing: 8
            Text {
                Layout.fillWidth: true
                text: "Accessibility access is required to replace the system HUD."
                wrapMode: Text.WordWrap
                font.pixelSize: 12
                color: SettingsTheme.secondaryText
            }
            RowLayout {
                spacing: 12
                SettingsButton {
                    text: "Request Accessibility"
                    prominent: true
                    onClicked: rules.requestAccessibility()
                }
            }
        }
    }

    FormSection {
        title: "General"
        enabled: rules.sectionsEnabled
        FormRow {
            label: "Alt key behaviour"
            SettingsPicker {
                model: rules.optionKeyChoices
                currentIndex: rules.optionKeyIndex
                onActivated: (index) => rules.optionKeyIndex = index
            }
        }
        FormRow {
            label: "Progress bar style"
            SettingsPicker {
                model: ["Hierarchical", "Gradient"]
                currentIndex: gradient.value ? 1 : 0
                onActivated: (index) => gradient.value = index === 1
            }
        }
        ToggleRow { label: "Enable glowing effect"; key: "systemEventIndicatorShadow" }
        ToggleRow { label: "Tint progress bar with accent color"; key: "systemEventIndicatorUseAccent" }
    }

    FormSection {
        title: "Open Duviv"
        badge: "Beta"
        enabled: rules.sectionsEnabled
        ToggleRow { label: "Show HUD in open notch"; key: "showOpenDuvivHUD" }
        ToggleRow {
            label: "Show percentage"
            key: "showOpenDuvivHUDPercentage"
            enabled: rules.openPercentageEnabled
        }
    }

    FormSection {
        title: "Closed Duviv"
        enabled: rules.sectionsEnabled
        FormRow {
            label: "HUD style"
            SettingsPicker {
                model: ["Default", "Inline"]
                currentIndex: inlineStyle.value ? 1 : 0
                onActivated: (index) => inlineStyle.value = index === 1
            }
        }
        ToggleRow { label: "Show percentage"; key: "showClosedDuvivHUDPercentage" }
    }
}
