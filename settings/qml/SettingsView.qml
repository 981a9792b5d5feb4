import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Shell
import Tindral.Settings

// The settings view: sidebar and pane. The panes arrive with the settings window's own work.
Item {
    id: view
    property string startTab: "General"
    property QtObject updater: null
    readonly property alias viewState: viewState

    SettingsViewState {
        id: viewState
        Component.onCompleted: selectedTab = view.startTab
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: sidebar
            Layout.preferredWidth: 180
            Layout.fillHeight: true
            model: viewState.sidebarTabs
            currentIndex: viewState.sidebarTabs.indexOf(viewState.selectedTab)
            delegate: ItemDelegate {
                width: sidebar.width
                text: modelData
                highlighted: ListView.isCurrentItem
                onClicked: viewState.selectedTab = modelData
            }
        }

        Pane {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Label {
                objectName: "paneTitle"
                text: viewState.pane
                font.pixelSize: 20
                font.bold: true
            }
        }
    }
}
