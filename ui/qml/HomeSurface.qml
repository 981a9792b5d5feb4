import QtQuick
import Tindral.Platform
import Tindral.Ui

// The card background of the panel's pages: the content, padded by `padding` on every edge,
// over a rounded fill in the secondary fill colour (0.55, 0.8 under the pointer) with a thin
// border. The whole rounded card takes the pointer, its transparent parts included.
//   HomeSurface { cornerRadius: 12; padding: 8; Text { … } }
Item {
    id: surface

    property real cornerRadius: 12
    property real padding: 8
    // Set by the pointer's entering and leaving only.
    readonly property bool hovering: hover.hovered
    default property alias content: holder.data
    readonly property Item contentArea: holder

    implicitWidth: (holder.children.length > 0 ? holder.children[0].implicitWidth : 0) + 2 * padding
    implicitHeight: (holder.children.length > 0 ? holder.children[0].implicitHeight : 0) + 2 * padding

    Rectangle {
        id: fill
        anchors.fill: parent
        radius: surface.cornerRadius
        antialiasing: true
        color: PanelPalette.secondaryFill
        opacity: surface.hovering ? 0.8 : 0.55
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    // The border lies inside the edge, half a point wide.
    Rectangle {
        anchors.fill: parent
        radius: surface.cornerRadius
        antialiasing: true
        color: "transparent"
        border.width: 0.5
        border.color: PanelPalette.faded(PanelPalette.primary, 0.1)
    }

    Item {
        id: holder
        anchors.fill: parent
        anchors.margins: surface.padding
    }

    HoverHandler { id: hover }

    containmentMask: RoundedHitShape {
        width: surface.width
        height: surface.height
        radius: surface.cornerRadius
    }
}
