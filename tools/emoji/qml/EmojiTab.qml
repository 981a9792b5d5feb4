import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Emoji

// A category tab: its symbol (filled while selected) over the row's one sliding highlight,
// a faint capsule while hovered and not selected, the category's title as tooltip.
EmojiButton {
    id: tab

    property string symbolName
    property string selectedSymbolName
    property string title
    property bool selected: false
    property color primary: "white"
    property color selectedColor: "black"

    implicitHeight: 22
    scale: hovered && !selected ? 1.06 : 1
    Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

    contentItem: Item {
        implicitHeight: 22
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Qt.rgba(tab.primary.r, tab.primary.g, tab.primary.b, 0.07)
            opacity: tab.hovered && !tab.selected ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
        Symbol {
            id: symbol
            anchors.centerIn: parent
            name: tab.selected ? tab.selectedSymbolName : tab.symbolName
            size: 11
            color: tab.selected ? tab.selectedColor
                                : Qt.rgba(tab.primary.r, tab.primary.g, tab.primary.b, tab.hovered ? 0.9 : 0.55)
        }
        // The bounce when the selection changes.
        SequentialAnimation {
            id: bounce
            NumberAnimation { target: symbol; property: "scale"; to: 1.2; duration: 120; easing.type: Easing.OutCubic }
            NumberAnimation { target: symbol; property: "scale"; to: 1; duration: 220; easing.type: Easing.OutBack }
        }
    }
    onSelectedChanged: bounce.restart()

    // Made only while hovered; loaded by name, so that the tab loads no control style before
    // a tooltip is wanted.
    Loader {
        active: tab.hovered
        asynchronous: true
        source: "EmojiTooltip.qml"
        onLoaded: {
            item.text = Qt.binding(() => tab.title)
            item.visible = true
        }
    }
}
