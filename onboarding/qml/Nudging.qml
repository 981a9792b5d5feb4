import QtQuick
import Tindral.Onboarding

// Glides its content to `offset` and back, easing 0.8 s each way, for as long as it is shown.
Item {
    id: nudging
    default property alias content: inner.data
    property size offset
    width: inner.childrenRect.width
    height: inner.childrenRect.height
    Item { id: inner }
    SequentialAnimation {
        running: true
        loops: Animation.Infinite
        ParallelAnimation {
            NumberAnimation { target: inner; property: "x"; from: 0; to: nudging.offset.width; duration: 800; easing.type: Easing.InOutQuad }
            NumberAnimation { target: inner; property: "y"; from: 0; to: nudging.offset.height; duration: 800; easing.type: Easing.InOutQuad }
        }
        ParallelAnimation {
            NumberAnimation { target: inner; property: "x"; to: 0; duration: 800; easing.type: Easing.InOutQuad }
            NumberAnimation { target: inner; property: "y"; to: 0; duration: 800; easing.type: Easing.InOutQuad }
        }
    }
}
