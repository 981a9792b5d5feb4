import QtQuick
import Tindral.Platform
import Tindral.Shell

// A number whose changed digits roll: the old digit slides out and fades while the new one
// slides in from the other side, up when the number grows, down when it shrinks (always down
// with `countsDown`). Which cells change and which way is NumericRoll's; each cell only
// animates for the spring's length after its own change, so a steady text costs nothing.
//   NumericText { text: "4:05"; countsDown: true; font.family: "Geist Tabular" }
Row {
    id: numeric

    property alias text: roll.text
    property alias countsDown: roll.countsDown
    property color color: "white"
    property font font
    // The spring the cells move with.
    property real response: 0.3
    property real dampingFraction: 0.85

    baselineOffset: metrics.ascent
    // Read out as one text, not cell by cell.
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    readonly property int rollMs: Spring.durationMs(response, dampingFraction)

    FontMetrics { id: metrics; font: numeric.font }
    NumericRoll { id: roll }

    Repeater {
        model: roll
        delegate: Item {
            id: cell

            required property string glyph
            required property string previous
            required property bool leaving
            required property int serial
            required property int direction

            // 0 when the cell's change starts, 1 at rest.
            property real progress: 1
            readonly property real travel: Math.round(metrics.height * 0.5)

            width: leaving ? 0 : shown.implicitWidth
            height: metrics.height
            clip: leaving
            Behavior on width { NumberAnimation { duration: numeric.rollMs; easing: Spring.easing(numeric.response, numeric.dampingFraction) } }

            Text {
                id: shown
                text: cell.glyph
                textFormat: Text.PlainText
                color: numeric.color
                font: numeric.font
                y: (1 - cell.progress) * cell.travel * cell.direction
                opacity: Math.min(1, cell.progress)
            }
            Text {
                text: cell.previous
                visible: cell.progress < 1
                textFormat: Text.PlainText
                color: numeric.color
                font: numeric.font
                y: -cell.progress * cell.travel * cell.direction
                // Gone by two thirds of the way, so the two glyphs barely overlap.
                opacity: Math.max(0, 1 - 1.5 * cell.progress)
            }

            NumberAnimation {
                id: rolling
                target: cell
                property: "progress"
                from: 0
                to: 1
                duration: numeric.rollMs
                easing: Spring.easing(numeric.response, numeric.dampingFraction)
            }
            onSerialChanged: rolling.restart()
            Component.onCompleted: if (serial > 0) rolling.restart()
        }
    }
}
