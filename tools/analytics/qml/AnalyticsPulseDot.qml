import QtQuick
import Tindral.Ui
import Tindral.Analytics

// A small dot that pulses while something is live.
Item {
    id: dot
    property bool active: false
    implicitWidth: 6
    implicitHeight: 6
    Rectangle {
        anchors.fill: parent
        radius: 3
        color: dot.active ? AnalyticsStyle.riseColor : PanelPalette.faded(PanelPalette.primary, 0.35)
    }
    Rectangle {
        id: ring
        anchors.centerIn: parent
        width: 6
        radius: width / 2
        color: "transparent"
        border.color: AnalyticsStyle.riseColor
        visible: dot.active
        SequentialAnimation on width {
            running: dot.active
            loops: Animation.Infinite
            NumberAnimation { from: 6; to: 14; duration: 1200; easing.type: Easing.OutCubic }
        }
        opacity: 1 - (width - 6) / 8
        height: width
    }
}
