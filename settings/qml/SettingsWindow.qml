import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Settings

// The settings window: a sidebar of panes and the selected pane.
Window {
    id: root
    width: 700
    height: 600
    minimumWidth: 700
    minimumHeight: 400
    visible: false
    title: "Tindral Settings"
    color: SettingsTheme.window

    property string startTab: "General"
    property string accentTrigger: ""
    property QtObject updater: null

    function rebuildView(tab, trigger, updaterObject) {
        startTab = tab
        accentTrigger = trigger
        updater = updaterObject
        viewLoader.active = false
        viewLoader.active = true
    }

    onVisibleChanged: if (visible) SettingsTheme.refresh()

    Loader {
        id: viewLoader
        anchors.fill: parent
        active: false   // built by rebuildView()
        sourceComponent: SettingsView {
            startTab: root.startTab
            updater: root.updater
        }
    }
}
