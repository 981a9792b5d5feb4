import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Home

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
                Repeater {
                    model: dock.tools
                    ProtoDockIcon {
                        id: dockIcon
                        required property string modelData
                        view: modelData
                        selected: modelData === dock.current
                        dotColor: ps.primary
                        onClicked: dock.open(modelData)
                        DockTooltipModifier { key: tooltipKey; title: dock.title(dockIcon.modelData) }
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
