import QtQuick
import Tindral.Onboarding

// A rounded rectangle centred at (cx, cy) of a diagram.
Rectangle {
    property real cx
    property real cy
    x: cx - width / 2
    y: cy - height / 2
}
