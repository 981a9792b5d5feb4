import QtQuick
import Tindral.Shell
import Tindral.Onboarding

// The welcome page's drawing: the opened notch with its shelf, search, now playing and next
// up, labelled by callouts that fade in one after the other.
AnatomyCanvas {
    id: drawing
    Accessible.role: Accessible.Graphic
    Accessible.name: "The open notch: Shelf and Now Playing on the left, Search and Next Up on the right."

    AnatomyOpenDuviv {}
    AnatomyHeaderGlyphs { batteryLevel: true }
    AnatomyBox {
        cx: 176; cy: 39; width: 164; height: 14; radius: 5
        color: Qt.rgba(1, 1, 1, 0.1)
        AnatomyGlyph { cx: 6 + width / 2; cy: 7; name: "magnifyingglass"; size: 7; color: Qt.rgba(1, 1, 1, 0.6) }
    }
    AnatomyBox { cx: 145; cy: 81; width: 102; height: 54; radius: 8; color: Qt.rgba(1, 1, 1, 0.08) }
    AnatomyBox {
        cx: 112; cy: 81; width: 24; height: 24; radius: 5
        gradient: Gradient {
            GradientStop { position: 0; color: OnboardingAppearance.brandBlue }
            GradientStop { position: 1; color: "#5856d6" }
        }
        AnatomyGlyph { cx: 12; cy: 12; name: "music.note"; size: 10; color: "white" }
    }
    AnatomyBar { barWidth: 46; barHeight: 4; barOpacity: 0.9; barX: 130; barY: 73 }
    AnatomyBar { barWidth: 30; barHeight: 3; barOpacity: 0.45; barX: 130; barY: 80 }
    AnatomyBar { barWidth: 56; barHeight: 2; barOpacity: 0.25; barX: 130; barY: 90 }
    AnatomyBar { barWidth: 22; barHeight: 2; barOpacity: 0.9; barX: 130; barY: 90 }
    AnatomyBox { cx: 230; cy: 81; width: 56; height: 54; radius: 8; color: Qt.rgba(1, 1, 1, 0.08) }
    AnatomyGlyph { cx: 214; cy: 68; name: "calendar"; size: 9; color: Qt.rgba(1, 1, 1, 0.85) }
    AnatomyBar { barWidth: 36; barHeight: 4; barOpacity: 0.85; barX: 208; barY: 81 }
    AnatomyBar { barWidth: 26; barHeight: 3; barOpacity: 0.45; barX: 208; barY: 89 }

    Repeater {
        model: AnatomyGeometry.welcomeCallouts()
        AnatomyCallout {
            required property var modelData
            objectName: "callout-" + modelData.label
            label: modelData.label
            pointX: modelData.x
            pointY: modelData.y
            onLeft: modelData.onLeft
            delay: modelData.delay
        }
    }
}
