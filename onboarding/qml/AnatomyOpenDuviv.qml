import QtQuick
import Tindral.Onboarding

// The opened notch, hanging from the canvas's top edge: x 74 to 278, y 0 to 120.
DuvivOutline {
    x: 74
    y: 0
    width: 204
    height: 120
    topRadius: 10
    bottomRadius: 22
}
