import QtQuick
import Tindral.Platform
import Tindral.Shell

// Today's working stretches from the first hour to now, with hour ticks and a summary that
// names the hovered stretch.
Rectangle {
    id: card
    property var model
    property color accent
    property color primary: "white"
    property bool revealed: false
    Component.onCompleted: revealed = true

    radius: 14
    color: Qt.rgba(primary.r, primary.g, primary.b, 0.045)
    border.width: 0.5
    border.color: Qt.rgba(primary.r, primary.g, primary.b, 0.06)

    Column {
        x: 10
        width: parent.width - 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        Item {
            width: parent.width
            height: 12
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: card.model.timelineTitle
                font.family: "Geist Mono"; font.pixelSize: 8; font.weight: Font.Medium; font.letterSpacing: 0.6
                color: "gray"
            }
            Text {
                objectName: "timelineSummary"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: card.model.timelineSummary
                textFormat: Text.PlainText
                elide: Text.ElideLeft
                width: Math.min(implicitWidth, parent.width - 70)
                font.family: "Geist Mono"; font.pixelSize: 8; font.weight: Font.Medium
                color: card.model.hoveredSegment >= 0 ? card.primary : "gray"
            }
        }
        Row {
            id: line
            width: parent.width
            spacing: 7
            readonly property var layout: { card.model.limitMeters; return card.model.timelineLayout(track.width) }
            Row {
                id: startLabel
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter
                Symbol { name: "moon.fill"; size: 8; color: card.accent; anchors.verticalCenter: parent.verticalCenter }
                Text { text: line.layout.startLabel; textFormat: Text.PlainText; font.family: "Geist Mono"; font.pixelSize: 9; font.weight: Font.Medium; color: card.primary }
            }
            Item {
                id: track
                width: line.width - startLabel.width - endLabel.width - 14
                height: 20
                Rectangle { anchors.fill: parent; radius: 5; color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.12) }
                Repeater {
                    model: line.layout.ticks
                    Rectangle { x: modelData; anchors.verticalCenter: parent.verticalCenter; width: 0.5; height: 5
                        color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.12) }
                }
                Repeater {
                    model: line.layout.segments
                    Rectangle {
                        objectName: "timelineSegment"
                        readonly property bool isHovered: card.model.hoveredSegment === index
                        x: modelData.x
                        anchors.verticalCenter: parent.verticalCenter
                        width: modelData.width
                        height: isHovered ? 20 : 16
                        radius: 3
                        color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, modelData.opacity)
                        border.width: isHovered ? 1 : 0
                        border.color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.5)
                        opacity: card.model.hoveredSegment < 0 || isHovered ? 1 : 0.5
                        // The segments grow in one after the other.
                        transform: Scale { origin.y: 8; yScale: card.revealed ? 1 : 0
                            Behavior on yScale { SequentialAnimation { PauseAnimation { duration: index * 30 } NumberAnimation { duration: Spring.durationMs(0.5, 0.7); easing: Spring.easing(0.5, 0.7) } } } }
                        Behavior on height { NumberAnimation { duration: Spring.durationMs(0.25, 0.7); easing: Spring.easing(0.25, 0.7) } }
                        Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.25, 0.7); easing: Spring.easing(0.25, 0.7) } }
                        HoverHandler {
                            onHoveredChanged: hovered ? card.model.segmentEntered(index) : card.model.segmentExited(index)
                        }
                    }
                }
            }
            Row {
                id: endLabel
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter
                Symbol { visible: !card.model.isLive; name: "sun.max.fill"; size: 8; color: card.accent; anchors.verticalCenter: parent.verticalCenter }
                ClaudePulseDot { visible: card.model.isLive; accent: card.accent; haloScale: card.model.pulseScale; haloOpacity: card.model.pulseOpacity; anchors.verticalCenter: parent.verticalCenter }
                Text { text: line.layout.endLabel; textFormat: Text.PlainText; font.family: "Geist Mono"; font.pixelSize: 9; font.weight: Font.Medium; color: card.primary }
            }
        }
    }
}
