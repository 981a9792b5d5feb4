import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Timers

// The endless number wheel: 1 to `count`, the chosen value large in the middle, its
// neighbours smaller and fainter above and below. Turned by the trackpad, the mouse wheel,
// a drag, a click on a row or the accessibility actions; every new middle row writes
// `edited(value)`. The arithmetic is TMWheelModel's.
//   TMWheel { value: composer.value; count: 120; rowHeight: 36; onEdited: (v) => composer.value = v }
Item {
    id: root

    property int value: 1
    property int count: 120
    property real rowHeight: 36
    signal edited(int value)

    clip: true

    TMWheelModel {
        id: wheel
        value: root.value
        count: root.count
        rowHeight: root.rowHeight
        viewHeight: root.height
        onValueEdited: (v) => root.edited(v)
        onTurn: (to, response, damping) => {
            spin.stop()
            if (response > 0) {
                spin.from = wheel.shownOffset
                spin.to = to
                spin.duration = Spring.durationMs(response, damping)
                spin.easing = Spring.easing(response, damping)
                spin.start()
            }
        }
    }
    NumberAnimation { id: spin; target: wheel; property: "shownOffset" }
    Component.onCompleted: wheel.appear()

    Repeater {
        model: 7
        delegate: Text {
            readonly property var row: wheel.rows[index] || ({})
            x: 0
            y: root.height / 2 + (row.y || 0) - root.rowHeight / 2
            width: root.width
            height: root.rowHeight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            text: row.label !== undefined ? String(row.label) : ""
            color: PanelPalette.primary
            font.family: "Geist Tabular"
            font.weight: Font.Medium
            font.pixelSize: 36
            scale: row.scale || 0
            opacity: (row.opacity || 0) * (row.fade || 0)
        }
    }

    TMScrollCatcher {
        anchors.fill: parent
        onScrolled: (deltaY, precise) => wheel.scroll(deltaY, precise)
        onDragged: (dy) => wheel.drag(dy)
        onReleased: wheel.release()
        onClicked: (y, height) => wheel.click(y, height)
    }

    Accessible.role: Accessible.SpinBox
    Accessible.name: "Duration"
    Accessible.description: String(root.value)
    Accessible.onIncreaseAction: wheel.increment()
    Accessible.onDecreaseAction: wheel.decrement()
}
