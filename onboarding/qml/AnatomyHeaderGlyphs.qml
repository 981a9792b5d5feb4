import QtQuick
import Tindral.Onboarding

// The open notch header's two glyphs: the shelf on the left, the battery outline on the right.
Item {
    id: glyphs
    property bool batteryLevel: false
    width: 352
    height: 124
    AnatomyGlyph { cx: 108; cy: 18; name: "tray.and.arrow.down.fill"; size: 10; color: Qt.rgba(1, 1, 1, 0.85) }
    AnatomyBox {
        cx: 250; cy: 18; width: 16; height: 8; radius: 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.6)
        Rectangle {
            visible: glyphs.batteryLevel
            x: 2; y: 2; width: 8; height: 4; radius: 1
            color: Qt.rgba(1, 1, 1, 0.85)
        }
    }
}
