import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// The tool dock under a page: a capsule of the fifteen tool icons (the current one with a
// dot) and the two toggles, centred in the full width. When the icons do not fit they
// scroll sideways and the toggles stay at the right end.
Item {
    id: bar

    readonly property alias model: dock
    readonly property alias tooltipKey: tooltipKey

    ProtoDockModel { id: dock }
    ProtoStyle { id: ps; darkMode: dock.darkMode }

    readonly property real iconsWidth: dock.tools.length * 28
    readonly property real available: width - 16 - controls.width - 2

    implicitWidth: capsule.width
    implicitHeight: capsule.height

    DockTooltipKey { id: tooltipKey; overlay: bar }

    Rectangle {
        id: capsule
        anchors.centerIn: parent
        width: Math.min(bar.width, bar.iconsWidth + 2 + controls.width + 16)
        height: 40
        radius: height / 2
        color: ps.withOpacity(ps.primary, 0.07)
        clip: true

        Flickable {
            id: icons
            objectName: "dockIcons"
            x: 8
            y: 6
            width: Math.min(bar.iconsWidth, Math.max(0, bar.available))
            height: 28
            contentWidth: bar.iconsWidth
            contentHeight: height
            interactive: contentWidth > width
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            // The dot sits under the icons' bottom edge.
            clip: false

            Row {
                id: iconRow

                // The icon under the pointer, or -1. One handler for the whole row rather than
                // one per icon: while the pointer rests on the strip the window hands hover to
                // every handler under it again at each frame it draws.
                readonly property int hoveredIndex: rowHover.hovered && dock.tools.length > 0
                    ? Math.max(0, Math.min(dock.tools.length - 1, Math.floor(rowHover.point.position.x / 28)))
                    : -1

                // Reports the hovered icon's title and rectangle to the strip's tooltip.
                function publish() {
                    const i = hoveredIndex
                    const title = i >= 0 ? dock.title(dock.tools[i]) : ""
                    if (title.length === 0 || !tooltipKey.overlay) {
                        tooltipKey.clear(iconRow)
                        return
                    }
                    tooltipKey.report(iconRow, title, iconRow.mapToItem(tooltipKey.overlay, Qt.rect(i * 28, 0, 28, 28)))
                }

                onHoveredIndexChanged: publish()
                Component.onCompleted: tooltipKey.join(iconRow)
                Component.onDestruction: tooltipKey.clear(iconRow)

                HoverHandler { id: rowHover }

                Repeater {
                    model: dock.tools
                    ProtoDockIcon {
                        objectName: "dockIcon"
                        required property string modelData
                        required property int index
                        view: modelData
                        selected: modelData === dock.current
                        hovering: index === iconRow.hoveredIndex
                        dotColor: ps.primary
                        onClicked: dock.open(modelData)
                    }
                }
            }
        }
        ProtoDockControls {
            id: controls
            x: icons.x + icons.width + 2
            anchors.verticalCenter: parent.verticalCenter
            model: dock
            tooltipKey: tooltipKey
        }
    }

    DockTooltipView {
        anchors.fill: parent
        z: 10
        key: tooltipKey
        rail: false
    }
}
