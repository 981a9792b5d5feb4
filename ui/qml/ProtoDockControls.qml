import QtQuick
import Tindral.Shell
import Tindral.Ui

// The strip's two toggles after a separator: dock or rail (held open 2.5 s) and dark or
// light. Their glyphs and tooltips name what a click switches to.
Grid {
    id: controls

    property var model: null
    property bool vertical: false
    // The strip's tooltip, which the toggles report to.
    property DockTooltipKey tooltipKey: null

    columns: vertical ? 1 : 3
    rows: vertical ? 3 : 1
    spacing: 2
    horizontalItemAlignment: Grid.AlignHCenter
    verticalItemAlignment: Grid.AlignVCenter

    ProtoStyle { id: ps; darkMode: controls.model ? controls.model.darkMode : true }

    Rectangle {
        width: controls.vertical ? 24 : 1
        height: controls.vertical ? 1 : 24
        color: Qt.rgba(0.56, 0.56, 0.58, 0.3)
    }
    Repeater {
        model: controls.model ? [
            { glyph: controls.model.layoutGlyph, tip: controls.model.layoutTooltip, layout: true },
            { glyph: controls.model.appearanceGlyph, tip: controls.model.appearanceTooltip, layout: false }
        ] : []
        Item {
            id: control
            required property var modelData
            objectName: modelData.layout ? "layoutToggle" : "appearanceToggle"
            width: 26
            height: 26
            DitherIcon {
                anchors.centerIn: parent
                width: 17
                height: 17
                size: 17
                color: ps.grey
                glyph: ({ arrowsHorizontal: DitherGlyph.Glyph.arrowsHorizontal, arrowsVertical: DitherGlyph.Glyph.arrowsVertical,
                          moon: DitherGlyph.Glyph.moon, sun: DitherGlyph.Glyph.sun })[control.modelData.glyph]
            }
            DockTooltipModifier { key: controls.tooltipKey; title: control.modelData.tip }
            TapHandler {
                onTapped: control.modelData.layout ? controls.model.toggleLayout() : controls.model.toggleAppearance()
            }
        }
    }
}
