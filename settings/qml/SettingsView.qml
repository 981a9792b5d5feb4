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

            // The panes: each is built the first time it is shown and then kept (hidden) while
            // the view lives, so coming back to a pane costs no build. Once the window has drawn,
            // the panes not yet shown are built in the background, one after another, a little
            // at a time between frames; one asked for before it is ready is finished at once.
            Item {
                id: detail
                objectName: "detail"
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property string pane: viewState.pane
                // Panes up to this place in the list are built (or being built) in the background.
                property int prepareUpTo: -1
                // The next pane is begun on the next turn of the loop, not while the bindings
                // that read this place are being evaluated (which would feed back into them).
                function prepareAfter(index) { Qt.callLater(detail.advancePast, index) }
                function advancePast(index) {
                    if (prepareUpTo !== index)
                        return
                    prepareUpTo = index + 1
                    if (prepareUpTo === viewState.sidebarTabs.length)
                        viewState.panesPrepared()
                }

                Connections {
                    target: view.Window.window
                    enabled: detail.prepareUpTo < 0
                    function onFrameSwapped() { detail.prepareUpTo = 0 }
                }

                Repeater {
                    model: viewState.panes
                    delegate: Loader {
                        id: paneLoader
                        required property string modelData
                        required property int index
                        readonly property bool current: detail.pane === modelData
                        readonly property bool preparing: index === detail.prepareUpTo
                        property bool wanted: current
                        onCurrentChanged: if (current) wanted = true
                        objectName: "pane:" + modelData
                        anchors.fill: parent
                        visible: current
                        // A pane without a sidebar row (Analytics) is built only when asked for.
                        readonly property bool hasRow: viewState.sidebarTabs.indexOf(modelData) >= 0
                        active: wanted || (hasRow && index <= detail.prepareUpTo)
                        asynchronous: !current
                        source: view.paneFile(modelData)
                        // The next pane is begun once this one is ready.
                        onPreparingChanged: if (preparing && (status === Loader.Ready || !hasRow)) detail.prepareAfter(index)
                        onLoaded: {
                            if (modelData === "About")
                                item.updater = Qt.binding(() => view.updater)
                            if (item.title === "")
                                item.title = viewState.paneTitleFor(modelData)
                            if (preparing)
                                detail.prepareAfter(index)
                        }
                    }
                }
            }
        }
    }

    // Each pane's file, loaded when the pane is first wanted (so opening the window reads
    // only the pane it shows).
    function paneFile(pane) {
        switch (pane) {
        case "General": return Qt.resolvedUrl("GeneralSettings.qml")
        case "HUD": return Qt.resolvedUrl("HudPane.qml")
        default: return Qt.resolvedUrl(pane + "Pane.qml")
        }
    }
}
