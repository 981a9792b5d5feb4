import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Hud

// The level bar of the level indicators: a filled capsule on a capsule track that grows
// thicker while dragged. A press or drag anywhere sets the level at the pointer; `moved`
// carries each new level. Looks and drag rules: DraggableProgressBarModel.
//   DraggableProgressBar { value: peek.value; onMoved: (level) => … }
Item {
    id: bar

    property real value: 0
    signal moved(real level)

    implicitWidth: 100
    implicitHeight: 9

    DraggableProgressBarModel {
        id: model
        value: bar.value
        width: bar.width
    }

    Item {
        id: area
        width: parent.width
        height: model.barHeight
        anchors.verticalCenter: parent.verticalCenter
        Behavior on height {
            NumberAnimation { duration: Spring.durationMs(0.3, 1.0); easing: Spring.easing(0.3, 1.0) }
        }

        // The track.
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.2)
        }
        // The glow: offset 3 towards the trailing end.
        Rectangle {
            visible: model.fillVisible && model.glowColor.a > 0
            x: 3 - 4
            y: -4
            width: model.fillWidth + 8
            height: parent.height + 8
            radius: height / 2
            color: model.glowColor
            opacity: 0.35
        }
        // The fill.
        Rectangle {
            width: model.fillWidth
            height: parent.height
            radius: height / 2
            opacity: model.fillVisible ? 1 : 0
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: model.leadingColor }
                GradientStop { position: 1; color: model.tipColor }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        anchors.topMargin: -6
        anchors.bottomMargin: -6
        preventStealing: true
        onPressed: (mouse) => bar.moved(model.drag(mouse.x))
        onPositionChanged: (mouse) => bar.moved(model.drag(mouse.x))
        onReleased: model.endDrag()
        onCanceled: model.endDrag()
    }
}
