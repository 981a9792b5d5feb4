import QtQuick
import Tindral.Ui

// Put inside an item to give it a tooltip: while the pointer is over the item, it reports
// its title and its rectangle (in the key's overlay) to `key`.
//   ProtoDockIcon { DockTooltipModifier { key: bar.tooltipKey; title: "Home" } }
Item {
    id: modifier

    property DockTooltipKey key
    property string title
    readonly property bool hovering: hover.hovered

    anchors.fill: parent

    function publish() {
        if (!key)
            return
        if (!hovering || title.length === 0 || !key.overlay) {
            key.clear(modifier)
            return
        }
        key.report(modifier, title, modifier.mapToItem(key.overlay, Qt.rect(0, 0, width, height)))
    }

    HoverHandler { id: hover }

    onHoveringChanged: publish()
    onTitleChanged: publish()
    onKeyChanged: if (key) key.join(modifier)
    // The item moves (a scroll, a spring) while the pointer rests on it.
    onXChanged: if (hovering) publish()
    onYChanged: if (hovering) publish()
    Component.onCompleted: if (key) key.join(modifier)
    Component.onDestruction: if (key) key.clear(modifier)
}
