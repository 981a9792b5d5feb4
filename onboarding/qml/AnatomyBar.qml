import QtQuick
import Tindral.Onboarding

// A skeleton line of content: a white capsule whose left end is `barX` and whose centre
// line is `barY`.
Rectangle {
    id: bar
    property real barWidth
    property real barHeight
    property real barOpacity: 1
    property real barX
    property real barY
    readonly property rect frame: AnatomyGeometry.barRect(barWidth, barHeight, barX, barY)
    x: frame.x
    y: frame.y
    width: frame.width
    height: frame.height
    radius: height / 2
    color: Qt.rgba(1, 1, 1, barOpacity)
}
