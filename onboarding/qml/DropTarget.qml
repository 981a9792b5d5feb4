import QtQuick
import QtQuick.Shapes
import Tindral.Shell
import Tindral.Onboarding

// The shelf's drop area in the try-it diagram: a dashed rounded frame with the tray glyph.
Item {
    x: 176 - 82
    y: 70 - 36
    width: 164
    height: 72
    Rectangle { anchors.fill: parent; radius: 10; color: Qt.rgba(1, 1, 1, 0.05) }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Qt.rgba(1, 1, 1, 0.35)
            strokeWidth: 1
            strokeStyle: ShapePath.DashLine
            dashPattern: [4, 3]
            fillColor: "transparent"
            PathSvg { path: "M 10.5 0.5 L 153.5 0.5 Q 163.5 0.5 163.5 10.5 L 163.5 61.5 Q 163.5 71.5 153.5 71.5 L 10.5 71.5 Q 0.5 71.5 0.5 61.5 L 0.5 10.5 Q 0.5 0.5 10.5 0.5 Z" }
        }
    }
    Symbol { anchors.centerIn: parent; name: "tray.and.arrow.down"; size: 18; color: Qt.rgba(1, 1, 1, 0.5) }
}
