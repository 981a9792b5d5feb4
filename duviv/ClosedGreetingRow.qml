import QtQuick
import Tindral.Duviv

// The closed notch's greeting row. ClosedNotchContent loads it by address when it first
// shows, with its model as `notch`: the closed notch's own file does not compile it.
HelloAnimationStandIn {
    property ClosedNotchModel notch: null

    duvivWidth: notch.helloWidth
    duvivHeight: notch.closedHeight
    mascotWidth: notch.mascotWidth
    mascotHeight: notch.mascotHeight
    mascotSource: notch.viewUrl("quibPeek")
    onFinish: notch.finishHelloAnimation()
}
