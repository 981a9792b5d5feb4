import QtQuick
import Tindral.Ui
import Tindral.Analytics
import QtQuick.Controls
import Tindral.Shell

// The "…" button and its menu; entries come from the page model (titles are plain text).
Item {
    id: root
    objectName: "actionsMenu"
    property var entries: []
    signal triggered(string id)

    implicitWidth: 20
    implicitHeight: 20

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: PanelPalette.faded(PanelPalette.primary, 0.1)
    }
    Symbol {
        anchors.centerIn: parent
        name: "ellipsis"
        size: 10
        color: PanelPalette.primary
    }
    // The page sets this once its first frame is out: the menu is then made in the background,
    // so neither the first frame nor the first click waits for it.
    property bool prepared: false
    property bool wanted: false
    function openMenu() {
        wanted = false
        menuLoader.item.popup(root, 0, root.height + 4)
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            root.wanted = true
            menuLoader.active = true
            if (menuLoader.status === Loader.Ready)
                root.openMenu()
        }
    }
    Loader {
        id: menuLoader
        active: root.prepared
        asynchronous: true
        sourceComponent: menuComponent
        onLoaded: if (root.wanted) root.openMenu()
    }
    Component {
        id: menuComponent
    Menu {
        id: menu
        parent: root
        Instantiator {
            model: root.entries
            delegate: MenuItem {
                required property var modelData
                text: modelData.kind === "divider" ? "" : modelData.title
                enabled: modelData.kind === "action"
                height: modelData.kind === "divider" ? 9 : implicitHeight
                contentItem: Item {
                    implicitHeight: modelData.kind === "divider" ? 1 : label.implicitHeight
                    implicitWidth: label.implicitWidth
                    Rectangle {
                        visible: modelData.kind === "divider"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: Qt.rgba(0.5, 0.5, 0.5, 0.3)
                    }
                    Text {
                        id: label
                        visible: modelData.kind !== "divider"
                        text: modelData.title || ""
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        opacity: modelData.kind === "action" ? 1 : 0.6
                    }
                }
                // The action runs once the menu has closed: an action that changes the
                // entries (signing out drops the Google ones) would otherwise take this item
                // away under the menu before the menu hears it and closes.
                onTriggered: {
                    const id = modelData.id
                    menu.close()
                    Qt.callLater(() => root.triggered(id))
                }
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
    }
}
