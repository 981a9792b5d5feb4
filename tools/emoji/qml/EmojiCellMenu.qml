import QtQuick
import QtQuick.Controls
import Tindral.Emoji

// A cell's menu: copy, star or unstar, and on the recents tab remove from the recents.
// Loaded when first needed, so that the page itself loads no control style.
Menu {
    property EmojiPageModel model
    property string entry

    MenuItem { text: "Copy"; onTriggered: model.pick(entry) }
    MenuItem {
        text: model ? model.cellMenu(entry).favoriteTitle : ""
        onTriggered: model.toggleFavorite(entry)
    }
    MenuItem {
        text: "Remove from Recents"
        visible: model && model.cellMenu(entry).showsRemoveRecent
        height: visible ? implicitHeight : 0
        onTriggered: model.removeRecent(entry)
    }
}
