import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Notes

// The writing figures under the editor: the selected note's words and reading time, the
// streak, and a bar per day of the last 14 with a read-out of the hovered day. Figures and
// heights come from the page model; the bars' growth and hover are drawn here.
Row {
    id: strip

    property NotesPageModel model
    // The bars grow from a stub, one after another, once the page has appeared.
    property real grow: model && model.appeared ? 1 : 0

    height: 50
    spacing: 6

    component FigureTile: Rectangle {
        id: tile
        property string symbol
        property color tint
        property string label
        property string value: "0"
        property string unit
        // Widens for a long figure, up to a third more; past that the figure shrinks to fit,
        // so neighbouring tiles' figures never meet.
        width: Math.min(96, Math.max(72, Math.ceil(figure.implicitWidth) + 20))
        height: 50
        radius: 12
        clip: true
        color: PanelPalette.faded(PanelPalette.primary, 0.045)
        Column {
            x: 10
            width: parent.width - 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Row {
                spacing: 3
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: tile.symbol; size: 7; color: tile.tint }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: tile.label.toUpperCase()
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 8; font.letterSpacing: 1
                    color: NotesColors.named("gray", PanelPalette.dark)
                }
            }
            Row {
                id: figure
                objectName: "figureRow_" + tile.label
                spacing: 2
                scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                transformOrigin: Item.Left
                // The digits roll to a new value.
                NumericText {
                    id: valueText
                    objectName: "figure_" + tile.label
                    text: tile.value
                    response: 0.5
                    dampingFraction: 0.85
                    font.family: "Geist Tabular"; font.weight: Font.Bold; font.pixelSize: 17
                    color: PanelPalette.primary
                }
                Text {
                    visible: tile.unit.length > 0
                    anchors.baseline: valueText.baseline
                    text: tile.unit
                    font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                    color: NotesColors.named("gray", PanelPalette.dark)
                }
            }
        }
    }

    FigureTile { id: wordsTile; symbol: "text.alignleft"; tint: NotesColors.named("yellow", PanelPalette.dark); label: "Words"; value: strip.model ? strip.model.wordsText : "0" }
    FigureTile { id: readTile; symbol: "book.fill"; tint: NotesColors.named("blue", PanelPalette.dark); label: "Read"; value: strip.model ? strip.model.readMinutesText : "0"; unit: "min" }
    FigureTile { id: streakTile; symbol: "flame.fill"; tint: NotesColors.named("orange", PanelPalette.dark); label: "Streak"; value: strip.model ? strip.model.streakText : "0"; unit: strip.model ? strip.model.streakUnit : "days" }

    // The chart card.
    Rectangle {
        objectName: "chartCard"
        width: Math.max(0, strip.width - wordsTile.width - readTile.width - streakTile.width - 3 * strip.spacing)
        height: 50
        radius: 12
        color: PanelPalette.faded(PanelPalette.primary, 0.045)
        Column {
            x: 10; y: 6
            width: parent.width - 20
            height: parent.height - 12
            spacing: 4
            Item {
                width: parent.width
                height: readout.height
                // The read-out keeps its whole width; the heading shows where it fits whole
                // beside it, and gives way to a long read-out.
                Text {
                    objectName: "writingHeading"
                    visible: implicitWidth + 6 + readout.width <= parent.width
                    text: "WRITING"
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 8; font.letterSpacing: 1
                    color: NotesColors.named("gray", PanelPalette.dark)
                }
                // Counts up: the digits always roll upwards.
                NumericText {
                    id: readout
                    objectName: "readout"
                    anchors.right: parent.right
                    text: strip.model ? strip.model.readoutText : ""
                    response: 0.5
                    dampingFraction: 0.85
                    font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 8
                    color: strip.model && strip.model.hoveredDay >= 0 ? PanelPalette.primary : NotesColors.named("gray", PanelPalette.dark)
                }
            }
            Row {
                id: bars
                width: parent.width
                height: 22
                spacing: 3
                Repeater {
                    model: strip.model ? strip.model.bars : []
                    delegate: Item {
                        id: bar
                        required property var modelData
                        required property int index
                        width: (bars.width - 13 * bars.spacing) / 14
                        height: 22
                        // 0 → 1 once the page appeared, each bar 25 ms after the one before.
                        property real grow: strip.grow
                        Behavior on grow {
                            SequentialAnimation {
                                PauseAnimation { duration: bar.index * 25 }
                                NumberAnimation { duration: Spring.durationMs(0.5, 0.7); easing: Spring.easing(0.5, 0.7) }
                            }
                        }
                        property real target: bar.modelData.target
                        Behavior on target { NumberAnimation { duration: Spring.durationMs(0.35, 0.7); easing: Spring.easing(0.35, 0.7) } }
                        readonly property bool hovered: strip.model && strip.model.hoveredDay === bar.index
                        Rectangle {
                            anchors.bottom: parent.bottom
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: parent.width * (bar.hovered ? 1.15 : 1)
                            Behavior on width { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
                            height: Math.max(3, bar.target * bar.grow)
                            radius: 2
                            color: bar.modelData.hasWords ? NotesColors.named("orange", PanelPalette.dark) : PanelPalette.primary
                            opacity: bar.modelData.opacity
                            Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
                        }
                        HoverHandler {
                            onHoveredChanged: {
                                if (hovered)
                                    strip.model.hoveredDay = bar.index
                                else
                                    strip.model.leaveDay(bar.index)
                            }
                        }
                    }
                }
            }
        }
    }
}
