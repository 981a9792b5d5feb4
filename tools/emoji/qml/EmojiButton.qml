import QtQuick
import Tindral.Platform

// The panel's plain button (the look of the shared button style): while pressed the whole
// button shrinks to 0.97 about its centre and fades to 0.85, springing there and back
// (response 0.25 s, damping 0.8); no background, no hover effect of its own. Made of a plain
// item and a mouse area, so the page's twenty buttons load and build no control templates.
//   EmojiButton { contentItem: Rectangle { … }; onClicked: … }
// The content item is laid over the whole button; the button's implicit size is its.
Item {
    id: control

    property Item contentItem: null
    readonly property alias hovered: area.containsMouse
    readonly property alias pressed: area.pressed

    signal clicked()

    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem ? contentItem.implicitHeight : 0

    scale: control.pressed ? 0.97 : 1
    opacity: control.pressed ? 0.85 : 1
    Behavior on scale {
        NumberAnimation { duration: Spring.durationMs(0.25, 0.8); easing: Spring.easing(0.25, 0.8) }
    }
    Behavior on opacity {
        NumberAnimation { duration: Spring.durationMs(0.25, 0.8); easing: Spring.easing(0.25, 0.8) }
    }

    onContentItemChanged: place()
    Component.onCompleted: place()
    function place() {
        if (!contentItem)
            return
        contentItem.parent = control
        contentItem.anchors.fill = control
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: control.clicked()
    }
}
