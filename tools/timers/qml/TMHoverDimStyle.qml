import QtQuick
import QtQuick.Templates as T
import Tindral.Platform

// A button that rests at 88 % opacity, shows fully while hovered, and drops to 60 % and 96 %
// of its size while pressed.
//   TMHoverDimStyle { contentItem: …; onClicked: … }
T.AbstractButton {
    id: control

    background: null
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem ? contentItem.implicitHeight : 0

    opacity: control.pressed ? 0.6 : (control.hovered ? 1 : 0.88)
    scale: control.pressed ? 0.96 : 1
    Behavior on scale {
        NumberAnimation { duration: Spring.durationMs(0.22, 0.7); easing: Spring.easing(0.22, 0.7) }
    }
    Behavior on opacity {
        // Hover fades over 0.15 s; a press springs.
        NumberAnimation {
            duration: control.pressed || control.down ? Spring.durationMs(0.22, 0.7) : 150
            easing.type: Easing.OutQuad
        }
    }
}
