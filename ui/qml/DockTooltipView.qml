import QtQuick
import Tindral.Platform
import Tindral.Ui

// Draws the winning tooltip of `key` over the strip: a capsule with the title, beside the
// rail's icon or above the dock's. Fill the overlay with it; it takes no pointer.
Item {
    id: view

    property DockTooltipKey key
    property bool rail: false

    enabled: false

    // The last tooltip stays drawn while it fades out.
    property string shownTitle
    property rect shownRect
    Connections {
        target: view.key
        function onValueChanged() {
            if (view.key.active) {
                view.shownTitle = view.key.title
                view.shownRect = view.key.rect
            }
        }
    }

    Rectangle {
        id: bubble
        readonly property point origin: view.key
                                        ? view.key.tooltipOrigin(view.shownRect, Qt.size(width, height), view.rail)
                                        : Qt.point(0, 0)
        x: origin.x
        y: origin.y
        width: label.implicitWidth + 16
        height: label.implicitHeight + 8
        radius: height / 2
        antialiasing: true
        color: PanelPalette.faded(PanelPalette.windowBackground, 0.92)
        border.width: 0.5
        border.color: PanelPalette.faded(PanelPalette.primary, 0.12)
        opacity: view.key && view.key.active ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
        Behavior on x { enabled: bubble.opacity > 0; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
        Behavior on y { enabled: bubble.opacity > 0; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

        Text {
            id: label
            anchors.centerIn: parent
            text: view.shownTitle
            textFormat: Text.PlainText
            color: PanelPalette.primary
            font.family: "Geist"
            font.weight: Font.Medium
            font.pixelSize: 10
        }
    }
}
