import QtQuick
import QtQuick.Templates as T
import Tindral.Platform

// A button whose label shrinks to 0.92 about its centre while pressed, springing there and
// back (response 0.22 s, damping 0.55). No background of its own.
//   TMLiftStyle { contentItem: …; onClicked: … }
T.AbstractButton {
    id: control

    background: null
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem ? contentItem.implicitHeight : 0

    scale: control.pressed ? 0.92 : 1
    Behavior on scale {
        NumberAnimation { duration: Spring.durationMs(0.22, 0.55); easing: Spring.easing(0.22, 0.55) }
    }
}
