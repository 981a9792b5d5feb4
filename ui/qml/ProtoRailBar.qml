import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// The tool rail beside a page: the fifteen tool icons and the two toggles in a column 48
// wide, on a rounded background the full height; the column scrolls when the panel is too
// short. Its tooltips show to the right, over the page.
Item {
    id: bar

    readonly property alias model: dock
    readonly property alias tooltipKey: tooltipKey

    ProtoDockModel { id: dock }
    ProtoStyle { id: ps; darkMode: dock.darkMode }

    implicitWidth: 48
    implicitHeight: column.implicitHeight + 20

    DockTooltipKey { id: tooltipKey; overlay: bar }

    Rectangle {
        anchors.fill: parent
        radius: 24
        color: ps.withOpacity(ps.primary, 0.07)
    }

    Flickable {
        id: scroller
        objectName: "railScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 20
        interactive: contentHeight > height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            y: 10
            x: (scroller.width - width) / 2
            spacing: 2

            Repeater {
                model: dock.tools
                ProtoDockIcon {
                    id: dockIcon
                    required property string modelData
                    anchors.horizontalCenter: parent.horizontalCenter
                    view: modelData
                    selected: modelData === dock.current
                    dotColor: ps.primary
                    onClicked: dock.open(modelData)
                    DockTooltipModifier { key: tooltipKey; title: dock.title(dockIcon.modelData) }
                }
            }
            ProtoDockControls {
                anchors.horizontalCenter: parent.horizontalCenter
                vertical: true
                model: dock
                tooltipKey: tooltipKey
            }
        }
    }

    DockTooltipView {
        anchors.fill: parent
        z: 10
        key: tooltipKey
        rail: true
    }
}
