import QtQuick
import QtQuick.Templates as T
import Tindral.Platform
import Tindral.Ui

// The press feedback of the panel's plain buttons: while pressed the label shrinks to 0.97
// about its centre and fades to 0.85, springing there and back (response 0.25 s, damping
// 0.8). No background, no hover effect: the label brings its own.
//   HomeTileButtonStyle { contentItem: Text { … }; onClicked: … }
T.AbstractButton {
    id: control

    background: null
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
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
}
