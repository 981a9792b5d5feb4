import QtQuick
import Tindral.Shell
import Tindral.Platform

// One capsule per page; the current one is wide and blue, and slides to its place.
Row {
    id: dots
    property int index: 0
    property int count: 0
    property string label: ""
    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Repeater {
        model: dots.count
        Rectangle {
            required property int index
            readonly property bool current: index === dots.index
            width: current ? 16 : 6
            height: 6
            radius: 3
            color: current ? OnboardingAppearance.brandBlue
                           : OnboardingAppearance.fade(OnboardingAppearance.secondary, 0.3)
            Behavior on width { NumberAnimation { duration: Spring.durationMs(0.35, 0.8); easing: Spring.easing(0.35, 0.8) } }
            Behavior on color { ColorAnimation { duration: Spring.durationMs(0.35, 0.8) } }
        }
    }
}
