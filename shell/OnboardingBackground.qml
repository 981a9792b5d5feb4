import QtQuick
import Tindral.Shell

// The backdrop of an onboarding page's window, dark or light with the desktop.
Rectangle {
    color: OnboardingAppearance.background
}
