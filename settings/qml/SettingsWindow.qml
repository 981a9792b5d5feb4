import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Shell
import Tindral.Settings

// The settings window: a sidebar of panes and the selected pane.
Window {
    id: root
    width: 700
    height: 600
    visible: false
    title: "Tindral Settings"
    color: palette.window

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

    Loader {
        id: viewLoader
        anchors.fill: parent
        sourceComponent: SettingsView {
            startTab: root.startTab
            updater: root.updater
        }
    }
}
