import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Settings

// The running release, the update controls and the credit line.
PaneScaffold {
    id: pane
    title: "About"
    property QtObject updater: null
    AboutPaneModel { id: rules }
    CheckForUpdatesViewModel { id: checks; updater: pane.updater }

    toolbar: SettingsButton {
        objectName: "checkForUpdates"
        text: "Check for Updates…"
        enabled: checks.canCheckForUpdates
        onClicked: pane.updater.checkForUpdates()
    }

    FormSection {
        title: "Version info"
        FormRow {
            label: "Release name"
            detail: rules.releaseName
        }
        FormRow {
            objectName: "versionRow"
            label: "Version"
            detail: (rules.showBuildNumber ? rules.buildText + " " : "") + rules.versionText
            TapHandler { onTapped: rules.toggleBuildNumber() }
        }
    }

    FormSection {
        title: "Software updates"
        footer: pane.updater ? pane.updater.unavailableReason : ""
        // Without a release feed nothing would check: the switches keep their values, disabled.
        FormRow {
            label: "Automatically check for updates"
            enabled: pane.updater && pane.updater.started
            SettingsSwitch {
                checked: pane.updater && pane.updater.automaticallyChecksForUpdates
                onToggled: pane.updater.automaticallyChecksForUpdates = checked
            }
        }
        FormRow {
            label: "Automatically download updates"
            enabled: pane.updater && pane.updater.started && pane.updater.automaticallyChecksForUpdates
            SettingsSwitch {
                checked: pane.updater && pane.updater.automaticallyDownloadsUpdates
                onToggled: pane.updater.automaticallyDownloadsUpdates = checked
            }
        }
        FormRow {
            visible: pane.updater && pane.updater.statusText.length > 0
            label: pane.updater ? pane.updater.statusText : ""
            SettingsButton {
                visible: pane.updater && pane.updater.availableVersion.length > 0
                text: "Open Release Page"
                prominent: true
                onClicked: pane.updater.openReleasePage()
            }
        }
    }

    below: ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        Rectangle { Layout.fillWidth: true; height: 1; color: SettingsTheme.separator }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 5
            Layout.bottomMargin: 7
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            text: rules.creditText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: 12
            color: SettingsTheme.secondaryText
        }
    }
}
