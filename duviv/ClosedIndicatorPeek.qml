import QtQuick
import Tindral.Hud
import Tindral.Duviv

// The closed notch's system indicator row under the top row, loaded by address as
// ClosedGreetingRow is (made ahead, between frames: see ClosedNotchContent).
Item {
    property ClosedNotchModel notch: null

    objectName: "systemIndicator"
    implicitHeight: indicator.implicitHeight + 10
    SystemEventIndicatorModifier {
        id: indicator
        x: 4
        width: parent.width - 4 - 8
        vm: notch ? notch.vm : null
        eventType: notch ? notch.sneakType : "volume"
        value: notch ? notch.sneakValue : 0
        icon: notch ? notch.sneakIcon : ""
        showSlider: false
        sendEventBack: function(level) { notch.sendEventBack(level) }
    }
}
