import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Clipboard

// The content band of a card: the start of a text, a link's icon, host and path, a colour
// swatch, a picture, or a fan of file icons with a name. No clicks of its own.
Item {
    id: preview

    property var card: ({})
    property var model
    readonly property string kind: card.kind || ""

    clip: true

    // Only the layout of the entry's kind is made.
    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (preview.kind) {
            case "text": return textLayout
            case "link": return linkLayout
            case "color": return colourLayout
            case "image": return imageLayout
            case "file": return filesLayout
            }
            return null
        }
    }

    // Text: monospaced for code, the last fifth fading out.
    Component {
        id: textLayout
        Item {
            Item {
                anchors.fill: parent
                Text {
                    id: body
                    x: 10; y: 9
                    width: parent.width - 20
                    height: parent.height - 9
                    text: preview.card.previewText || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    elide: Text.ElideNone
                    clip: true
                    lineHeight: 1.12
                    color: PanelPalette.faded(PanelPalette.primary, 0.88)
                    font.family: preview.card.isCode ? "monospace" : "Geist"
                    font.pixelSize: preview.card.isCode ? 10 : 11
                }
                Rectangle {
                    anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
                    height: parent.height * 0.2
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: PanelPalette.panelBackground }
                    }
                    opacity: 0.9
                }
            }
        }
    }

    // Link.
    Component {
        id: linkLayout
        Item {
            Column {
                x: 10; y: 10
                width: parent.width - 20
                spacing: 6
                CBFavicon {
                    model: preview.model
                    url: preview.kind === "link" ? (preview.card.faviconUrl || "") : ""
                    letter: preview.card.placeholderLetter || "L"
                }
                Text {
                    width: parent.width
                    text: preview.card.hostText || ""
                    textFormat: Text.PlainText
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    color: PanelPalette.primary
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 12
                }
                Text {
                    width: parent.width
                    visible: text.length > 0
                    text: preview.card.pathText || ""
                    textFormat: Text.PlainText
                    maximumLineCount: 4
                    wrapMode: Text.Wrap
                    elide: Text.ElideMiddle
                    color: "gray"
                    font.family: "Geist"; font.pixelSize: 10
                }
            }
        }
    }

    // Colour.
    Component {
        id: colourLayout
        Item {
            Rectangle {
                anchors.fill: parent
                anchors.margins: 8
                radius: 10
                color: preview.card.swatch || "gray"
                border.width: 0.5
                border.color: PanelPalette.faded(PanelPalette.primary, 0.12)
                Text {
                    anchors.left: parent.left; anchors.bottom: parent.bottom
                    anchors.margins: 8
                    text: preview.card.code || ""
                    textFormat: Text.PlainText
                    color: "white"
                    style: Text.Raised; styleColor: Qt.rgba(0, 0, 0, 0.5)
                    font.family: "monospace"; font.weight: Font.DemiBold; font.pixelSize: 11
                }
            }
        }
    }

    // Image: very wide or tall pictures whole on a faint panel, others filling the band.
    Component {
        id: imageLayout
        Item {
            Rectangle {
                anchors.fill: parent
                color: thumb.hasImage && preview.card.imageExtreme ? PanelPalette.faded(PanelPalette.primary, 0.04) : "transparent"
                ClipPicture {
                    id: thumb
                    anchors.fill: parent
                    anchors.margins: preview.card.imageExtreme ? 8 : 0
                    fill: !preview.card.imageExtreme
                    image: preview.model && preview.kind === "image"
                           ? (preview.model.thumbnailRevision, preview.model.thumbnail(preview.card.id)) : none
                }
                Symbol {
                    anchors.centerIn: parent
                    visible: !thumb.hasImage
                    name: "photo"; color: "gray"; size: 22
                }
            }
        }
    }

    // Files: up to three icons fanned out to the right, the first on top.
    Component {
        id: filesLayout
        Item {
            Item {
                anchors.fill: parent
                readonly property var paths: preview.card.filePaths || []
                Symbol {
                    anchors.centerIn: parent
                    visible: parent.paths.length === 0
                    name: "doc"; color: "gray"; size: 22
                }
                Column {
                    visible: parent.paths.length > 0
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: 6
                    Item {
                        width: parent.width
                        height: 64
                        Repeater {
                            model: preview.kind === "file" ? preview.card.filePaths : []
                            delegate: Item {
                                required property int index
                                required property string modelData
                                z: -index
                                width: 54; height: 54
                                x: (parent.width - 54) / 2 + 8 * index
                                y: 5 - 2 * index
                                rotation: 8 * index
                                ClipPicture {
                                    id: fileIcon
                                    anchors.fill: parent
                                    image: preview.model ? preview.model.fileIcon(modelData) : none
                                }
                                // Without an icon theme: the document symbol.
                                Rectangle {
                                    visible: !fileIcon.hasImage
                                    anchors.centerIn: parent
                                    width: 42; height: 50; radius: 6
                                    color: PanelPalette.faded(PanelPalette.primary, 0.12)
                                    border.width: 0.5
                                    border.color: PanelPalette.faded(PanelPalette.primary, 0.2)
                                    Symbol { anchors.centerIn: parent; name: "doc"; size: 20; color: PanelPalette.faded(PanelPalette.primary, 0.6) }
                                }
                            }
                        }
                    }
                    Text {
                        width: parent.width - 16
                        x: 8
                        horizontalAlignment: Text.AlignHCenter
                        text: preview.card.fileLabel || ""
                        textFormat: Text.PlainText
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideMiddle
                        color: PanelPalette.primary
                        font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 11
                    }
                }
            }
        }
    }
}
