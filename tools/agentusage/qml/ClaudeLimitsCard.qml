import QtQuick
import Tindral.Platform
import Tindral.Shell

// The first two rate-limit windows: title, used share, time to reset, and a bar with a marker
// for the time gone.
Rectangle {
    id: card
    property var meters: []
    // The page's entrance flag: the elapsed markers fade in after it.
    property bool appeared: true
    property color accent
    property color red
    property color primary: "white"

    radius: 14
    color: Qt.rgba(primary.r, primary.g, primary.b, hover.hovered ? 0.065 : 0.045)
    border.width: 0.5
    border.color: Qt.rgba(primary.r, primary.g, primary.b, 0.06)
    HoverHandler { id: hover }

    Column {
        x: 10
        width: parent.width - 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Repeater {
            model: card.meters
            Column {
                width: parent.width
                spacing: 3
                readonly property color level: modelData.level === "red" ? card.red
                                              : modelData.level === "accent" ? card.accent
                                              : card.primary
                Item {
                    width: parent.width
                    height: 13
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.title
                        textFormat: Text.PlainText
                        font.family: "Geist Mono"; font.pixelSize: 8; font.weight: Font.Medium; font.letterSpacing: 0.5
                        color: "gray"
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        // The percentage's digits roll as it changes.
                        NumericText {
                            objectName: "limitPercent"
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.percent
                            response: 0.5; dampingFraction: 0.85
                            font.family: "Geist Mono"; font.pixelSize: 10; font.weight: Font.DemiBold
                            color: modelData.hasReset ? "gray" : parent.parent.parent.level
                            transformOrigin: Item.Right
                            scale: modelData.bump ? 1.18 : 1
                            Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.2, 0.5); easing: Spring.easing(0.2, 0.5) } }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.resetText
                            textFormat: Text.PlainText
                            font.family: "Geist Mono"; font.pixelSize: 8
                            color: "gray"
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: 8
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width; height: 5; radius: 2.5
                        color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.08)
                    }
                    Canvas {
                        visible: modelData.hasReset
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width; height: 5
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.clearRect(0, 0, width, height)
                            ctx.strokeStyle = Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.18)
                            ctx.lineWidth = 0.5
                            ctx.setLineDash([2, 2])
                            ctx.beginPath()
                            ctx.roundedRect(0.25, 0.25, width - 0.5, height - 0.5, 2.5, 2.5)
                            ctx.stroke()
                        }
                    }
                    Rectangle {
                        visible: !modelData.hasReset
                        anchors.verticalCenter: parent.verticalCenter
                        height: 5; radius: 2.5
                        width: Math.max(modelData.fill * parent.width, modelData.fill > 0 ? 5 : 0)
                        color: modelData.level === "neutral" ? Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.85)
                                                             : parent.parent.level
                        Behavior on width { SequentialAnimation { PauseAnimation { duration: 200 } NumberAnimation { duration: Spring.durationMs(0.9, 0.85); easing: Spring.easing(0.9, 0.85) } } }
                    }
                    Rectangle {
                        visible: modelData.hasElapsed
                        x: Math.max(modelData.elapsed * parent.width - 0.75, 0)
                        width: 1.5; height: 8; radius: 0.75
                        // The marker fades in once the fills have started growing.
                        opacity: card.appeared ? 1 : 0
                        Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 600 } NumberAnimation { duration: 400; easing.type: Easing.OutCubic } } }
                        color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.75)
                    }
                }
            }
        }
    }
}
