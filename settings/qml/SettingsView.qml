import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Shell
import Tindral.Settings

// The settings view: the sidebar of panes and the pane of the selected tag. A new accent
// trigger builds the sidebar and the pane afresh; the selection stays.
Rectangle {
    id: view
    property string startTab: "General"
    property QtObject updater: null
    readonly property alias viewState: viewState
    color: SettingsTheme.window

    SettingsViewState {
        id: viewState
        Component.onCompleted: selectedTab = view.startTab
        onAccentChanged: SettingsTheme.refresh()
    }

    Loader {
        id: content
        anchors.fill: parent
        // Rebuilt whenever the trigger changes.
        property string trigger: viewState.accentTrigger
        onTriggerChanged: { active = false; active = true }
        sourceComponent: RowLayout {
            spacing: 0

            Rectangle {
                Layout.preferredWidth: 200
                Layout.fillHeight: true
                color: SettingsTheme.sidebar
                ListView {
                    id: sidebar
                    objectName: "sidebar"
                    anchors.fill: parent
                    anchors.margins: 10
                    anchors.topMargin: 14
                    spacing: 2
                    interactive: false
                    model: viewState.sidebarRows
                    delegate: Rectangle {
                        required property var modelData
                        readonly property bool selected: viewState.selectedTab === modelData.tag
                        objectName: "row:" + modelData.tag
                        width: sidebar.width
                        height: 28
                        radius: 6
                        color: selected ? SettingsTheme.accent : (rowMouse.containsMouse ? SettingsTheme.fill : "transparent")
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            spacing: 8
                            Symbol {
                                name: modelData.symbol
                                size: 15
                                color: selected ? "white" : SettingsTheme.accent
                            }
                            Text {
                                Layout.fillWidth: true
                                text: modelData.title
                                textFormat: Text.PlainText
                                font.pixelSize: 13
                                color: selected ? "white" : SettingsTheme.text
                            }
                        }
                        MouseArea {
                            id: rowMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: viewState.selectedTab = modelData.tag
                        }
                    }
                }
            }
            Rectangle { Layout.fillHeight: true; width: 1; color: SettingsTheme.separator }

            Loader {
                id: detail
                objectName: "detail"
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property string pane: viewState.pane
                sourceComponent: {
                    switch (pane) {
                    case "General": return generalPane
                    case "Home": return homePane
                    case "Appearance": return appearancePane
                    case "Calendar": return calendarPane
                    case "Shelf": return shelfPane
                    case "Advanced": return advancedPane
                    case "Analytics": return analyticsPane
                    case "Media": return mediaPane
                    case "HUD": return hudPane
                    case "Battery": return batteryPane
                    case "Shortcuts": return shortcutsPane
                    case "About": return aboutPane
                    default: return placeholderPane
                    }
                }
                onLoaded: {
                    if (pane === "About")
                        item.updater = Qt.binding(() => view.updater)
                    if (item.title === "")
                        item.title = viewState.paneTitle
                }
            }
        }
    }

    Component { id: generalPane; GeneralPane {} }
    Component { id: homePane; HomePane {} }
    Component { id: appearancePane; AppearancePane {} }
    Component { id: calendarPane; CalendarPane {} }
    Component { id: shelfPane; ShelfPane {} }
    Component { id: advancedPane; AdvancedPane {} }
    Component { id: analyticsPane; AnalyticsPane {} }
    Component { id: mediaPane; MediaPane {} }
    Component { id: hudPane; HudPane {} }
    Component { id: batteryPane; BatteryPane {} }
    Component { id: shortcutsPane; ShortcutsPane {} }
    Component { id: aboutPane; AboutPane {} }
    Component { id: placeholderPane; PlaceholderPane {} }
}
