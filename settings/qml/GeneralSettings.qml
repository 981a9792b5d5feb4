import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Settings

// Displays, the notch's height, how it opens, and gestures.
PaneScaffold {
    id: pane
    title: "General"

    GeneralSettingsModel { id: rules }
    Setting { id: notchMode; key: "duvivHeightMode" }
    Setting { id: otherMode; key: "nonDuvivHeightMode" }
    Setting { id: notchHeight; key: "duvivHeight" }
    Setting { id: otherHeight; key: "nonDuvivHeight" }
    Setting { id: hoverDelay; key: "minimumHoverDuration" }
    Setting { id: sensitivity; key: "gestureSensitivity" }

    toolbar: SettingsButton {
        objectName: "quitButton"
        text: "Quit app"
        onClicked: rules.quit()
    }

    FormSection {
        title: "System features"
        ToggleRow { label: "Show tray icon"; key: "menubarIcon" }
        FormRow {
            label: "Launch at login"
            SettingsSwitch {
                objectName: "launchAtLogin"
                checked: rules.launchAtLogin
                onToggled: { rules.launchAtLogin = checked; checked = Qt.binding(() => rules.launchAtLogin) }
            }
        }
        ToggleRow { label: "Show on all displays"; key: "showOnAllDisplays" }
        FormRow {
            label: "Preferred display"
            enabled: rules.displayChoiceEnabled
            SettingsPicker {
                objectName: "preferredDisplay"
                model: rules.screens
                textRole: "name"
                currentIndex: rules.preferredScreenIndex
                onActivated: (index) => rules.choosePreferredScreen(index)
            }
        }
        ToggleRow {
            label: "Automatically switch displays"
            key: "automaticallySwitchDisplay"
            enabled: rules.displayChoiceEnabled
        }
    }

    FormSection {
        title: "Duviv sizing"
        FormRow {
            label: "Duviv height on notch displays"
            SettingsPicker {
                objectName: "notchHeightMode"
                model: rules.heightModeTitles(true)
                currentIndex: rules.heightModeIndex(true, notchMode.value)
                onActivated: (index) => notchMode.value = rules.heightModeValue(true, index)
            }
        }
        FormRow {
            visible: rules.customDuvivHeightShown
            label: rules.duvivHeightLabel
            SettingsSlider {
                from: 15; to: 45; stepSize: 1; snapMode: Slider.SnapAlways
                value: notchHeight.value
                onMoved: notchHeight.value = value
            }
        }
        FormRow {
            label: "Duviv height on non-notch displays"
            SettingsPicker {
                objectName: "otherHeightMode"
                model: rules.heightModeTitles(false)
                currentIndex: rules.heightModeIndex(false, otherMode.value)
                onActivated: (index) => otherMode.value = rules.heightModeValue(false, index)
            }
        }
        FormRow {
            visible: rules.customNonDuvivHeightShown
            label: rules.nonDuvivHeightLabel
            SettingsSlider {
                from: 0; to: 40; stepSize: 1; snapMode: Slider.SnapAlways
                value: otherHeight.value
                onMoved: otherHeight.value = value
            }
        }
    }

    FormSection {
        title: "Duviv behavior"
        ToggleRow { label: "Open notch on hover"; key: "openDuvivOnHover" }
        ToggleRow {
            label: "Enable haptic feedback"
            key: "enableHaptics"
            enabled: false
            note: rules.hapticsNote
        }
        FormRow {
            label: "Remember last tab"
            SettingsSwitch {
                checked: rules.rememberLastTab
                onToggled: rules.rememberLastTab = checked
            }
        }
        FormRow {
            visible: rules.hoverDelayShown
            label: "Hover delay"
            detail: rules.hoverDelayText
            SettingsSlider {
                implicitWidth: 160
                from: 0; to: 1; stepSize: 0.1; snapMode: Slider.SnapAlways
                value: hoverDelay.value
                onMoved: hoverDelay.value = Math.round(value * 10) / 10
            }
        }
    }

    FormSection {
        title: "Gesture control"
        badge: "Beta"
        footer: "Two-finger swipe up on notch to close, two-finger swipe down on notch to open when <b>Open notch on hover</b> option is disabled"
        footerAlignment: Text.AlignRight
        ToggleRow {
            label: "Enable gestures"
            key: "enableGestures"
            enabled: rules.gesturesSwitchEnabled
        }
        FormRow {
            visible: rules.gestureRowsShown
            enabled: false
            label: "Change media with horizontal gestures"
            SettingsSwitch { checked: false }
        }
        ToggleRow {
            visible: rules.gestureRowsShown
            label: "Close gesture"
            key: "closeGestureEnabled"
        }
        FormRow {
            visible: rules.gestureRowsShown
            label: "Gesture sensitivity"
            detail: rules.sensitivityText
            SettingsSlider {
                implicitWidth: 160
                from: 100; to: 300; stepSize: 100; snapMode: Slider.SnapAlways
                value: sensitivity.value
                onMoved: sensitivity.value = value
            }
        }
    }
}
