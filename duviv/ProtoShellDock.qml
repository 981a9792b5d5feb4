import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The home dock of the page frame: one button per offered page, the current one marked.
// A bar under the page, or a rail beside it when `vertical`. Pressing a page shows it.
Item {
    id: dock

    property bool vertical: false
    property var coordinator: null
    property bool darkMode: true

    readonly property string current: coordinator ? coordinator.currentView : ""
    readonly property real buttonSide: 34

    implicitWidth: vertical ? 48 : 568
    implicitHeight: vertical ? 380 : 58

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: dock.darkMode ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.05)
    }

    ListView {
        id: list
        anchors.centerIn: parent
        orientation: dock.vertical ? ListView.Vertical : ListView.Horizontal
        width: dock.vertical ? dock.buttonSide : Math.min(contentWidth, dock.width - 12)
        height: dock.vertical ? Math.min(contentHeight, dock.height - 12) : dock.buttonSide
        spacing: 2
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: DuvivPages.selectableCases

        delegate: Item {
            id: button
            required property string modelData
            readonly property bool isCurrent: modelData === dock.current

            width: dock.buttonSide
            height: dock.buttonSide

            Rectangle {
                anchors.fill: parent
                radius: 9
                color: dock.darkMode ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(0, 0, 0, 0.1)
                visible: button.isCurrent || hover.containsMouse
                opacity: button.isCurrent ? 1 : 0.6
            }
            Symbol {
                anchors.centerIn: parent
                name: DuvivPages.icon(button.modelData)
                color: DuvivPages.tint(button.modelData)
                size: 18
            }
            MouseArea {
                id: hover
                anchors.fill: parent
                hoverEnabled: true
                onClicked: if (dock.coordinator) dock.coordinator.showView(button.modelData, 0)
            }
        }
    }
}
