import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Clipboard

// One entry of the clipboard history: a coloured header (title, age, pin, source app), the
// content band, and a footer with the live dot and the detail line. Hover lifts it and
// shows pin and delete; a click copies it back, a drag carries it out.
Item {
    id: cardItem

    property var card: ({})
    property var model
    signal copyRequested()

    readonly property bool hovering: hover.hovered
    readonly property color accent: card.accent || "gray"

    width: 152
    scale: hovering ? 1.015 : 1
    Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.3, 0.8); easing: Spring.easing(0.3, 0.8) } }

    Accessible.role: Accessible.Button
    Accessible.name: card.accessibleName || ""
    ToolTip.visible: hovering && !card.justCopied && !hoverButtons.shown
    ToolTip.delay: 800
    ToolTip.text: card.tooltip || ""

    // Background and the rounded outline everything sits in.
    Rectangle {
        id: background
        anchors.fill: parent
        radius: 16
        color: PanelPalette.faded(PanelPalette.primary, cardItem.hovering ? 0.1 : 0.065)
    }

    Column {
        anchors.fill: parent

        // Header: the accent gradient, darker in the dark scheme; rounded on top only.
        Item {
            width: parent.width
            height: 40
            clip: true
            Rectangle {
                width: parent.width
                height: parent.height + 16
                radius: 16
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: cardItem.accent }
                    GradientStop { position: 1; color: Qt.rgba(cardItem.accent.r, cardItem.accent.g, cardItem.accent.b, 0.78) }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: Qt.rgba(0, 0, 0, PanelPalette.dark ? 0.18 : 0.05)
                }
            }

            Column {
                anchors.left: parent.left; anchors.leftMargin: 10
                anchors.right: appIcon.visible ? appIcon.left : parent.right; anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Row {
                    spacing: 4
                    Text {
                        text: cardItem.card.title || ""
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 11
                    }
                    Symbol {
                        visible: cardItem.card.pinned === true
                        anchors.verticalCenter: parent.verticalCenter
                        name: "pin.fill"; color: "white"; size: 7
                        rotation: 35
                    }
                }
                Text {
                    text: cardItem.card.age || ""
                    textFormat: Text.PlainText
                    color: "white"
                    opacity: 0.75
                    font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                }
            }
            // The application's icon, looked up once per application (the page model's).
            ClipPicture {
                id: appIcon
                visible: (cardItem.card.sourceID || "").length > 0
                anchors.right: parent.right; anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                width: 28; height: 28
                image: visible && cardItem.model ? cardItem.model.appIcon(cardItem.card.sourceID) : none
            }
        }

        // Content.
        Item {
            width: parent.width
            height: parent.height - 40 - 22
            CBPreview {
                anchors.fill: parent
                card: cardItem.card
                model: cardItem.model
            }
            // Pin and delete, made the first time the pointer comes over the card.
            Loader {
                id: hoverButtons
                anchors.top: parent.top; anchors.right: parent.right
                anchors.margins: 6
                active: cardItem.hovering || item !== null
                readonly property bool shown: item !== null && item.visible
                sourceComponent: Row {
                    spacing: 4
                    // Starts hidden, so the first hover fades in as every later one does.
                    property bool wanted: false
                    Component.onCompleted: wanted = Qt.binding(() => cardItem.hovering && !cardItem.card.justCopied)
                    visible: opacity > 0
                    opacity: wanted ? 1 : 0
                    scale: opacity > 0.5 ? 1 : 0.8
                    transformOrigin: Item.TopRight
                    Behavior on opacity { NumberAnimation { duration: 180 } }
                    CBIconButton {
                        symbolName: cardItem.card.pinned ? "pin.slash.fill" : "pin.fill"
                        help: cardItem.card.pinned ? "Unpin" : "Pin"
                        ToolTip.visible: hovered
                        ToolTip.text: help
                        onClicked: cardItem.model.togglePin(cardItem.card.id)
                    }
                    CBIconButton {
                        symbolName: "trash.fill"
                        help: "Delete"
                        ToolTip.visible: hovered
                        ToolTip.text: help
                        onClicked: cardItem.model.remove(cardItem.card.id)
                    }
                }
            }
        }

        // Footer.
        Item {
            width: parent.width
            height: 22
            Row {
                anchors.left: parent.left; anchors.leftMargin: 10
                anchors.right: parent.right; anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Rectangle {
                    visible: cardItem.card.isCurrent === true
                    anchors.verticalCenter: parent.verticalCenter
                    width: 5; height: 5; radius: 2.5
                    color: cardItem.model ? cardItem.model.liveGreen : "green"
                }
                Text {
                    width: parent.width - (cardItem.card.isCurrent ? 9 : 0)
                    text: cardItem.card.detail || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: PanelPalette.faded(PanelPalette.primary, 0.45)
                    font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                }
            }
        }
    }

    // "Copied" over the card, made the first time the card is copied.
    Loader {
        anchors.fill: parent
        active: cardItem.card.justCopied === true || item !== null
        sourceComponent: Rectangle {
            radius: 16
            visible: opacity > 0
            // Starts hidden, so it springs in as it did before it was made.
            property bool shown: false
            Component.onCompleted: shown = Qt.binding(() => cardItem.card.justCopied === true)
            opacity: shown ? 1 : 0
            scale: shown ? 1 : 0.96
            Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.3, 0.7); easing: Spring.easing(0.3, 0.7) } }
            Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.3, 0.7); easing: Spring.easing(0.3, 0.7) } }
            color: PanelPalette.faded(PanelPalette.panelBackground, 0.82)
            Column {
                anchors.centerIn: parent
                spacing: 5
                Symbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "checkmark.circle.fill"
                    color: cardItem.model ? cardItem.model.liveGreen : "green"
                    size: 26
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Copied"
                    color: PanelPalette.primary
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 12
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Ctrl+V to paste"
                    color: "gray"
                    font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                }
            }
        }
    }

    // Border: the accent when selected, a hairline otherwise.
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "transparent"
        border.width: cardItem.card.isSelected ? 1.5 : 0.5
        border.color: cardItem.card.isSelected
                      ? Qt.rgba(cardItem.accent.r, cardItem.accent.g, cardItem.accent.b, 0.95)
                      : PanelPalette.faded(PanelPalette.primary, cardItem.hovering ? 0.16 : 0.07)
    }

    HoverHandler { id: hover }

    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: cardItem.copyRequested()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: {
            contextMenu.active = true
            contextMenu.item.menu.popup()
        }
    }

    // Dragging carries the link, the picture's file, the first file, or the text.
    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction
    Drag.mimeData: cardItem.model ? cardItem.model.dragData(cardItem.card.id) : ({})
    DragHandler {
        id: dragHandler
        target: null
        onActiveChanged: if (active) cardItem.Drag.active = true; else cardItem.Drag.active = false
    }

    // The context menu, made on the first right click.
    Loader {
        id: contextMenu
        active: false
        sourceComponent: Item {
            property alias menu: menu
            Menu {
                id: menu
                MenuItem { text: "Copy"; onTriggered: cardItem.copyRequested() }
                MenuItem {
                    text: cardItem.card.openTitle || ""
                    visible: text.length > 0
                    height: visible ? implicitHeight : 0
                    onTriggered: cardItem.model.open(cardItem.card.id)
                }
                MenuSeparator {}
                MenuItem {
                    text: cardItem.card.pinned ? "Unpin" : "Pin"
                    onTriggered: cardItem.model.togglePin(cardItem.card.id)
                }
                MenuItem { text: "Delete"; onTriggered: cardItem.model.remove(cardItem.card.id) }
            }
        }
    }
}
