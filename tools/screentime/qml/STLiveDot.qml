import QtQuick
import QtQuick.Controls
import Tindral.Ui

// A small dot with a ring that keeps growing out of it and fading, every 1.4 s.
Item {
    id: dot
    implicitWidth: 5
    implicitHeight: 5

    Rectangle {
        id: ring
        anchors.centerIn: parent
        width: 5; height: 5; radius: 2.5
        color: "transparent"
        border.width: 1
        border.color: PanelPalette.primary
        opacity: 0.7
        SequentialAnimation {
            running: dot.visible
            loops: Animation.Infinite
            ParallelAnimation {
                NumberAnimation { target: ring; property: "scale"; from: 1; to: 2.6; duration: 1400; easing.type: Easing.OutCubic }
                NumberAnimation { target: ring; property: "opacity"; from: 0.7; to: 0; duration: 1400; easing.type: Easing.OutCubic }
            }
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: 5; height: 5; radius: 2.5
        color: PanelPalette.primary
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: "Live"
}
