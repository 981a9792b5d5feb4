import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Timers

// A timer card's round start or stop button: the symbol on a 30-point circle of the accent,
// lifted to 1.08 with a glow of the accent while the pointer is over it.
//   TMRoundButton { symbol: "play.fill"; accent: "#8590ff"; onClicked: … }
HomeTileButtonStyle {
    id: control

    property string symbol
    property color accent: "white"

    width: 30
    height: 30
    Accessible.role: Accessible.Button

    contentItem: Item {
        implicitWidth: 30
        implicitHeight: 30
        scale: control.hovered ? 1.08 : 1
        Behavior on scale {
            NumberAnimation { duration: Spring.durationMs(0.28, 0.65); easing: Spring.easing(0.28, 0.65) }
        }

        // The glow: the accent at 55 % around the circle while hovered.
        Rectangle {
            anchors.centerIn: parent
            width: 30 + 2 * 6
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 6
            border.color: Qt.rgba(control.accent.r, control.accent.g, control.accent.b, 0.22)
            opacity: control.hovered ? 1 : 0
            Behavior on opacity {
                NumberAnimation { duration: Spring.durationMs(0.28, 0.65); easing: Spring.easing(0.28, 0.65) }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: control.accent
        }
        Symbol {
            id: glyph
            anchors.centerIn: parent
            size: 10
            name: control.symbol
            color: TMStyle.roundSymbolColor(PanelPalette.dark)
            // A new symbol drops in from above.
            onNameChanged: swap.restart()
            NumberAnimation {
                id: swap
                target: glyph
                property: "anchors.verticalCenterOffset"
                from: -4; to: 0; duration: 180; easing.type: Easing.OutBack
            }
        }
    }
}
