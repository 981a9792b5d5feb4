import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Settings

// The shelf's switches and the service its share button uses.
PaneScaffold {
    title: "Shelf"
    ShelfPaneModel { id: rules }

    FormSection {
        title: "General"
        ToggleRow { label: "Enable shelf"; key: "vessaShelf" }
        ToggleRow { label: "Open shelf by default if items are present"; key: "openShelfByDefault" }
        ToggleRow { label: "Expanded drag detection area"; key: "expandedDragDetection" }
        ToggleRow { label: "Copy items on drag"; key: "copyOnDrag" }
        ToggleRow { label: "Remove from shelf after dragging"; key: "autoRemoveShelfItems" }
    }

    FormSection {
        title: "Quick Share"
        footer: "Choose which service to use when sharing files from the shelf. Click the shelf button to select files, or drag files onto it to share immediately."
        FormRow {
            label: "Quick Share Service"
            SettingsPicker {
                id: picker
                objectName: "shareProvider"
                model: rules.providers
                textRole: "id"
                currentIndex: rules.providerIndex
                onActivated: (index) => rules.chooseProvider(index)
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    width: picker.width
                    highlighted: picker.highlightedIndex === index
                    contentItem: Row {
                        spacing: 6
                        ShareProviderIcon { image: modelData.image; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: modelData.id
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            color: highlighted ? "white" : SettingsTheme.text
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    background: Rectangle { color: highlighted ? SettingsTheme.accent : "transparent"; radius: 4 }
                }
            }
        }
        RowLayout {
            visible: rules.selected.id !== undefined
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.bottomMargin: 8
            spacing: 8
            ShareProviderIcon { image: rules.selected.image !== undefined ? rules.selected.image : "" }
            ColumnLayout {
                spacing: 2
                Text {
                    objectName: "currentlySelected"
                    text: "Currently selected: " + (rules.selected.id !== undefined ? rules.selected.id : "")
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: SettingsTheme.secondaryText
                }
                Text {
                    text: "Files dropped on the shelf will be shared via this service"
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: SettingsTheme.secondaryText
                }
            }
        }
    }
}
