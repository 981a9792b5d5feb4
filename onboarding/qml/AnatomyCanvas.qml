import QtQuick
import Tindral.Shell
import Tindral.Onboarding

// The drawing area of the notch diagrams: 352 by 124, the screen's top edge as a hairline.
// Children draw in canvas coordinates.
Item {
    id: canvas
    default property alias content: layer.data
    width: 352
    height: 124
    Rectangle {
        width: 352
        height: 1
        color: OnboardingAppearance.fade(OnboardingAppearance.primary, 0.2)
    }
    Item { id: layer; anchors.fill: parent }
}
