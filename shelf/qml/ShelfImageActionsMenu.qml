import QtQuick
import QtQuick.Controls
import Tindral.Shelf

// The "Image Actions" submenu of a shelf tile's context menu. `itemIds` names the items it
// works on (their `id` strings); left empty, the shelf's selection. What the entries do
// lives in ShelfImageActions.
Menu {
    id: menu

    property var itemIds: []
    // The window the alerts and the convert dialog stay above.
    property Window window: null
    readonly property ShelfImageActions actions: ShelfImageActions {
        itemIds: menu.itemIds
        window: menu.window
    }

    title: actions.title

    MenuItem {
        objectName: "removeBackground"
        text: menu.actions.removeBackgroundTitle
        onTriggered: menu.actions.removeBackgroundForSelection()
    }
    MenuItem {
        objectName: "convertImage"
        text: menu.actions.convertImageTitle
        onTriggered: menu.actions.showConvertImageDialog()
    }
    MenuItem {
        objectName: "createPdf"
        text: menu.actions.createPdfTitle
        onTriggered: menu.actions.createPDFFromSelection()
    }
}
