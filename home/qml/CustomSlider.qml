import QtQuick
import Tindral.Home

// The thin progress slider: a rounded bar filled from the left, 5 thick at rest and 9 while
// dragged, in a frame 10 high. The mouse is read by SliderTracker (C++), which reports:
//   CustomSlider {
//       value: …; from: 0; to: duration; color: "white"; enabled: canSeek
//       onValueEdited: (v) => owner.sliderValue = v     // every press, move and release
//       onDragChange: (v) => …                          // press and every move
//       onValueChange: (v) => …                         // release, with the final value
//   }
// A disabled slider is drawn at 0.6 and lets clicks through to what lies beneath.
Item {
    id: slider

    property real value: 0
    property real from: 0
    property real to: 1
    property color color: "white"
    property bool trackingEnabled: true
    readonly property bool dragging: tracker.dragging
    readonly property var lastDragged: tracker.lastDragged
    readonly property real fraction: tracker.fillFraction(value, from, to)
    readonly property real thickness: dragging ? 9 : 5

    signal valueEdited(real value)
    signal dragChange(real value)
    signal valueChange(real value)

    implicitWidth: 100
    implicitHeight: 10
    opacity: trackingEnabled ? 1 : 0.6

    Item {
        id: bar
        width: slider.width
        height: slider.thickness
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        Behavior on height {
            SpringAnimation { spring: 4; damping: 0.7; epsilon: 0.05 }
        }
        Rectangle {
            width: parent.width
            height: parent.height
            radius: height / 2
            color: Qt.rgba(0.56, 0.56, 0.58, 0.3)
        }
        Rectangle {
            // The fill keeps the bar's round left end; its right edge is the only mark.
            width: parent.width * slider.fraction
            height: parent.height
            radius: Math.min(height / 2, width / 2)
            color: slider.color
            visible: width > 0
        }
    }

    SliderTracker {
        id: tracker
        objectName: "sliderTracker"
        anchors.fill: parent
        from: slider.from
        to: slider.to
        trackingEnabled: slider.trackingEnabled
        onValueEdited: (v) => slider.valueEdited(v)
        onDragChange: (v) => slider.dragChange(v)
        onValueChange: (v) => slider.valueChange(v)
    }
}
