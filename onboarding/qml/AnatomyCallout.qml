import QtQuick
import Tindral.Shell
import QtQuick.Shapes
import Tindral.Onboarding

// A labelled point of a diagram: a leader line from the label's column to a blue dot at
// (pointX, pointY). It fades in once, `delay` seconds after it comes on screen.
Item {
    id: callout
    property string label
    property real pointX
    property real pointY
    property bool onLeft: true
    property real delay: 0
    property bool shown: false
    width: 352
    height: 124
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.OutQuad } }

    Timer {
        interval: Math.round(callout.delay * 1000)
        running: true
        onTriggered: callout.shown = true
    }

    readonly property point lineStart: AnatomyGeometry.leaderStart(pointY, onLeft)
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: OnboardingAppearance.fade(OnboardingAppearance.primary, 0.35)
            strokeWidth: 1
            fillColor: "transparent"
            startX: callout.lineStart.x
            startY: callout.lineStart.y
            PathLine { x: callout.pointX; y: callout.pointY }
        }
    }
    Rectangle {
        x: callout.pointX - 4
        y: callout.pointY - 4
        width: 8
        height: 8
        radius: 4
        color: OnboardingAppearance.brandBlue
        border.color: "white"
        border.width: 1.5
    }
    Text {
        id: text
        readonly property rect column: AnatomyGeometry.labelColumn(callout.pointY, callout.onLeft, implicitHeight)
        // The label keeps its natural width and overflows away from the notch.
        x: callout.onLeft ? column.x + column.width - implicitWidth : column.x
        y: column.y
        text: callout.label
        textFormat: Text.PlainText
        color: OnboardingAppearance.primary
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
}
