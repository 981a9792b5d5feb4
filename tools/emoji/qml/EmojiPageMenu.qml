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

    // "Copy" in the menu's own font and colour, like the items below; the emoji beside it in
    // the colour font.
    MenuItem {
        id: copyItem
        objectName: "copyPreviewItem"
        text: model ? model.copyMenuTitle : ""
        contentItem: Row {
            leftPadding: copyItem.mirrored ? 0 : copyItem.leftPadding - copyItem.padding
            spacing: 4
            Text {
                objectName: "copyWord"
                anchors.verticalCenter: parent.verticalCenter
                text: "Copy"
                textFormat: Text.PlainText
                font: copyItem.font
                color: copyItem.palette.windowText
            }
            Text {
                objectName: "copyEmoji"
                anchors.verticalCenter: parent.verticalCenter
                text: model ? EmojiGlyphs.drawn(model.previewEmoji) : ""
                textFormat: Text.PlainText
                font.family: emojiFont
                font.pixelSize: copyItem.font.pixelSize > 0 ? copyItem.font.pixelSize : 13
            }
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
