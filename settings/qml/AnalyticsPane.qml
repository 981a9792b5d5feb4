import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tindral.Platform
import Tindral.Shell
import Tindral.Settings

// The web-analytics providers: a DataFast key, a Google OAuth client, the Google sign-in and
// the sites the notch reports on.
PaneScaffold {
    id: pane
    title: "Analytics"
    AnalyticsPaneModel {
        id: rules
        shown: pane.visible && pane.Window.window !== null && pane.Window.window.visible
    }

    FormSection {
        title: "DataFast"
        footer: "Create a key in DataFast → Website settings → API. It's stored in your keyring."
        footerAlignment: Text.AlignRight
        FormRow {
            visible: rules.dataFastConnected
            label: "Website"
            RowLayout {
                spacing: 6
                Text {
                    text: rules.dataFastSite
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: SettingsTheme.secondaryText
                }
                Symbol { name: "checkmark.circle.fill"; size: 14; color: "#30d158" }
            }
        }
        FormRow {
            visible: rules.dataFastConnected
            SettingsButton { text: "Disconnect"; onClicked: rules.disconnectDataFast() }
        }
        FormRow {
            visible: !rules.dataFastConnected
            label: "API key"
            SettingsTextField {
                objectName: "dataFastKey"
                echoPassword: true
                placeholderText: "Paste your API key…"
                text: rules.dataFastKey
                onTextEdited: rules.dataFastKey = text
                onAccepted: rules.connectKey()
            }
        }
        Text {
            visible: !rules.dataFastConnected && rules.dataFastError.length > 0
            Layout.fillWidth: true
            text: rules.dataFastError
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            color: "#ff453a"
        }
        RowLayout {
            visible: !rules.dataFastConnected
            Layout.fillWidth: true
            Layout.minimumHeight: 36
            SettingsButton {
                objectName: "connect"
                text: rules.connecting ? "Checking…" : "Connect"
                enabled: rules.canConnect
                onClicked: rules.connectKey()
            }
            Item { Layout.fillWidth: true }
            LinkText { text: "Get an API key"; onClicked: rules.openDataFastDashboard() }
        }
    }

    FormSection {
        title: "Google OAuth Client"
        footer: "Create an OAuth client of type Desktop app, and enable the Google Analytics Data, Google Analytics Admin and Search Console APIs. Changing the client signs you out."
        footerAlignment: Text.AlignRight
        FormRow {
            label: "Client ID"
            SettingsTextField {
                objectName: "clientID"
                placeholderText: rules.clientIDPrompt
                text: rules.clientID
                onTextEdited: rules.clientID = text
            }
        }
        FormRow {
            label: "Client secret"
            SettingsTextField {
                objectName: "clientSecret"
                echoPassword: true
                placeholderText: "GOCSPX-…"
                text: rules.clientSecret
                onTextEdited: rules.clientSecret = text
            }
        }
        Text {
            visible: rules.clientError.length > 0
            Layout.fillWidth: true
            text: rules.clientError
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            color: "#ff453a"
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.minimumHeight: 36
            spacing: 8
            SettingsButton {
                objectName: "saveClient"
                text: rules.saveClientText
                enabled: rules.canSaveClient
                onClicked: rules.saveClient()
            }
            SettingsButton {
                visible: rules.builtInClientButtonShown
                text: "Use Built-in Client"
                onClicked: rules.useBuiltInClient()
            }
            Item { Layout.fillWidth: true }
            LinkText { text: "Google Cloud Console"; onClicked: rules.openCloudConsole() }
        }
    }

    FormSection {
        title: "Google Account"
        footer: "Read-only access to Google Analytics and Search Console. One sign-in covers both."
        footerAlignment: Text.AlignRight
        FormRow {
            visible: rules.googleStatus === 0
            SettingsButton {
                objectName: "signIn"
                text: "Sign in with Google"
                enabled: rules.canSignIn
                onClicked: rules.signIn()
            }
        }
        Text {
            visible: rules.googleStatus === 0 && !rules.canSignIn
            Layout.fillWidth: true
            Layout.bottomMargin: 6
            text: "Add an OAuth client above first."
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: SettingsTheme.secondaryText
        }
        RowLayout {
            visible: rules.googleStatus === 1
            Layout.fillWidth: true
            Layout.minimumHeight: 36
            spacing: 8
            BusyIndicator { implicitWidth: 16; implicitHeight: 16; running: visible }
            Text {
                text: "Finish signing in in your browser…"
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: SettingsTheme.text
            }
            Item { Layout.fillWidth: true }
            SettingsButton { text: "Cancel"; onClicked: rules.cancelSignIn() }
        }
        FormRow {
            visible: rules.googleStatus === 2
            label: "Signed in as"
            detail: rules.accountText
        }
        FormRow {
            visible: rules.googleStatus === 2
            SettingsButton { text: "Sign Out"; onClicked: rules.signOut() }
        }
        Text {
            visible: rules.signInError.length > 0
            Layout.fillWidth: true
            Layout.bottomMargin: 6
            text: rules.signInError
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            color: "#ff453a"
        }
    }

    FormSection {
        visible: rules.googleStatus === 2
        title: "Sources"
        SitePickerRow { label: "GA4 property"; provider: "ga4"; pickerState: rules.ga4Picker; model: rules }
        SitePickerRow { label: "Search Console site"; provider: "searchConsole"; pickerState: rules.searchConsolePicker; model: rules }
        FormRow {
            SettingsButton {
                text: "Reload properties and sites"
                onClicked: rules.reloadSites()
            }
        }
    }
}
