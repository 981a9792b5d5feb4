import QtQuick
import Tindral.Platform
import QtQuick.Controls
import Tindral.Shell

// The range's tokens split over projects: a legend and one stacked bar. Rows are told apart
// by their position, so two projects of one name, or a real "Other", hover on their own.
Rectangle {
    id: card
    property var model
    property color primary: "white"
    property bool revealed: false
    Component.onCompleted: revealed = true

    radius: 14
    color: Qt.rgba(primary.r, primary.g, primary.b, 0.045)
    border.width: 0.5
    border.color: Qt.rgba(primary.r, primary.g, primary.b, 0.06)

    readonly property var rows: model.projectRows

    Column {
        x: 10
        width: parent.width - 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        Item {
            width: parent.width
            height: 12
            Text {
                id: title
                anchors.verticalCenter: parent.verticalCenter
                text: card.model.projectsTitle
                font.family: "Geist Mono"; font.pixelSize: 8; font.weight: Font.Medium; font.letterSpacing: 0.6
                color: "gray"
            }
            Text {
                visible: card.rows.length === 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "No sessions in this range"
                font.family: "Geist Mono"; font.pixelSize: 8; font.weight: Font.Medium
                color: "gray"
            }
            Row {
                objectName: "projectLegend"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Repeater {
                    model: card.model.legendRows
                    Row {
                        readonly property var row: card.rows[modelData]
                        spacing: 3
                        opacity: card.model.hoveredProject < 0 || card.model.hoveredProject === modelData ? 1 : 0.4
                        Rectangle { width: 6; height: 6; radius: 2; color: row ? row.color : "transparent"; anchors.verticalCenter: parent.verticalCenter }
                        Text { text: row ? row.name : ""; textFormat: Text.PlainText; elide: Text.ElideRight
                            width: Math.min(implicitWidth, 110)
                            font.family: "Geist"; font.pixelSize: 9; color: card.primary }
                        Text { text: row ? row.percent : ""; textFormat: Text.PlainText; font.family: "Geist Mono"; font.pixelSize: 8; font.weight: Font.DemiBold; color: "gray" }
                        HoverHandler { onHoveredChanged: hovered ? card.model.projectEntered(modelData) : card.model.projectExited(modelData) }
                    }
                }
            }
        }
        Item {
            id: bar
            width: parent.width
            height: 16
            readonly property var widths: { card.rows; return card.model.projectWidths(width, card.revealed) }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Repeater {
                    model: card.rows
                    Rectangle {
                        objectName: "projectPiece"
                        readonly property int position: index
                        anchors.verticalCenter: parent.verticalCenter
                        width: bar.widths[index] || 3
                        height: card.model.hoveredProject === index ? 16 : 12
                        radius: 4
                        color: modelData.color
                        opacity: card.model.hoveredProject < 0 || card.model.hoveredProject === index ? 1 : 0.4
                        Behavior on width { NumberAnimation { duration: Spring.durationMs(0.8, 0.85); easing: Spring.easing(0.8, 0.85) } }
                        Behavior on height { NumberAnimation { duration: Spring.durationMs(0.25, 0.7); easing: Spring.easing(0.25, 0.7) } }
                        Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.25, 0.7); easing: Spring.easing(0.25, 0.7) } }
                        HoverHandler {
                            id: pieceHover
                            onHoveredChanged: hovered ? card.model.projectEntered(index) : card.model.projectExited(index)
                        }
                        ClaudeToolTip { objectName: "pieceToolTip"; visible: pieceHover.hovered; text: modelData.tooltip }
                    }
                }
            }
        }
    }
}
