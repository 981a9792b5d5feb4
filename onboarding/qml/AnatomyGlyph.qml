import QtQuick
import Tindral.Shell
import Tindral.Onboarding

// A symbol centred at (cx, cy) of a diagram.
Symbol {
    property real cx
    property real cy
    x: cx - width / 2
    y: cy - height / 2
}
