import QtQuick
import QtQuick.Controls
import Tindral.Emoji

// The page's menu (the header's ellipsis): copy the preview, star it, clear the recents, open
// the desktop's character viewer where there is one. Loaded when first needed, so that the
// page itself loads no control style.
Menu {
    property EmojiPageModel model
    property string entry
    property string emojiFont

    MenuItem {
        text: model ? model.copyMenuTitle : ""
        contentItem: Text {
            text: model ? model.copyMenuTitle : ""
            textFormat: Text.PlainText
            font.family: emojiFont
            leftPadding: 8
            verticalAlignment: Text.AlignVCenter
        }
        onTriggered: model.pickPreview()
    }
    MenuItem { text: model ? model.favoriteMenuTitle : ""; onTriggered: model.toggleStar() }
    MenuSeparator {}
    MenuItem {
        text: "Clear Recents"
        enabled: model && model.canClearRecents
        onTriggered: model.clearRecents()
    }
    MenuItem {
        text: "Open Character Viewer"
        visible: model && model.characterViewerAvailable
        height: visible ? implicitHeight : 0
        onTriggered: model.openCharacterViewer()
    }
}
