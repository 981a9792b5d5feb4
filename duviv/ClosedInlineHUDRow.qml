import QtQuick
import Tindral.Hud
import Tindral.Duviv

// The closed notch's inline HUD row, loaded by address as ClosedGreetingRow is.
InlineHUD {
    property ClosedNotchModel notch: null

    vm: notch.vm
    type: notch.sneakType
    value: notch.sneakValue
    icon: notch.sneakIcon
    hoverAnimation: notch.isHovering
    gestureProgress: notch.gestureProgress
    closedWidth: notch.closedWidth
    closedHeight: notch.closedHeight
}
