import QtQuick
import Tindral.Shell
import Tindral.Onboarding

// The try-it page's diagram for its phase: the closed notch with the pointer rising to it, the
// opened notch with a file on its way to the shelf, or the file saved there. A new phase
// builds a new diagram (its callouts and nudges start over) and fades it in.
Item {
    id: diagram
    property string phase: "pointer"
    property bool openOnHover: true
    property string label
    width: 352
    height: 124
    Accessible.role: Accessible.Graphic
    Accessible.name: label

    property string shownPhase: phase
    onPhaseChanged: swap.restart()
    SequentialAnimation {
        id: swap
        NumberAnimation { target: holder; property: "opacity"; to: 0; duration: 175; easing.type: Easing.InOutQuad }
        ScriptAction { script: diagram.shownPhase = diagram.phase }
        NumberAnimation { target: holder; property: "opacity"; to: 1; duration: 175; easing.type: Easing.InOutQuad }
    }

    Item {
        id: holder
        anchors.fill: parent
        Loader {
            anchors.fill: parent
            objectName: "diagram-" + diagram.shownPhase
            sourceComponent: diagram.shownPhase === "pointer" ? pointerDiagram
                           : diagram.shownPhase === "drop" ? dropDiagram : doneDiagram
        }
    }

    component Callouts: Repeater {
        property string phase
        model: AnatomyGeometry.tryItCallouts(phase, diagram.openOnHover)
        delegate: Component {
            AnatomyCallout {
                required property var modelData
                label: modelData.label
                pointX: modelData.x
                pointY: modelData.y
                onLeft: modelData.onLeft
                delay: modelData.delay
            }
        }
    }

    Component {
        id: pointerDiagram
        AnatomyCanvas {
            DuvivOutline { x: 176 - 55; y: 0; width: 110; height: 24; topRadius: 6; bottomRadius: 10 }
            AnatomyArrow { from: Qt.point(182, 80); to: Qt.point(177, 32) }
            Nudging {
                x: 188 - 11; y: 96 - 11
                offset: Qt.size(0, -8)
                Symbol { name: "cursorarrow"; size: 22; color: OnboardingAppearance.primary }
            }
            Callouts { phase: "pointer" }
        }
    }
    Component {
        id: dropDiagram
        AnatomyCanvas {
            AnatomyOpenDuviv {}
            AnatomyHeaderGlyphs {}
            DropTarget {}
            AnatomyArrow { from: Qt.point(46, 98); to: Qt.point(104, 76) }
            Nudging {
                x: 32 - 11; y: 104 - 11
                offset: Qt.size(5, -4)
                Symbol { name: "doc.fill"; size: 22; color: OnboardingAppearance.fade(OnboardingAppearance.primary, 0.85) }
            }
            Callouts { phase: "drop" }
        }
    }
    Component {
        id: doneDiagram
        AnatomyCanvas {
            AnatomyOpenDuviv {}
            AnatomyHeaderGlyphs {}
            AnatomyBox { cx: 124; cy: 66; width: 46; height: 52; radius: 8; color: Qt.rgba(1, 1, 1, 0.1) }
            AnatomyGlyph { cx: 124; cy: 60; name: "doc.fill"; size: 15; color: Qt.rgba(1, 1, 1, 0.9) }
            AnatomyBar { barWidth: 30; barHeight: 3; barOpacity: 0.5; barX: 109; barY: 82 }
            Rectangle { x: 146 - 6; y: 42 - 6; width: 12; height: 12; radius: 6; color: "white" }
            AnatomyGlyph { cx: 146; cy: 42; name: "checkmark.circle.fill"; size: 14; color: OnboardingAppearance.green }
            Callouts { phase: "done" }
        }
    }
}
