import QtQuick
import Tindral.Platform
import Tindral.Ui
import Tindral.Analytics
import QtQuick.Controls

// A top list: its first four rows, each over a bar as long as its share of the longest.
AnalyticsCard {
    id: card
    property var list: ({})
    property string hovered: ""
    property bool revealed: false
    Component.onCompleted: revealed = true

    Column {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 3
        Item {
            width: parent.width
            height: 11
            Text {
                text: card.list.title || ""
                textFormat: Text.PlainText
                font.family: "monospace"
                font.pixelSize: 8
                font.weight: Font.Medium
                font.letterSpacing: 0.6
                color: "gray"
            }
            Text {
                anchors.right: parent.right
                text: card.list.unit || ""
                textFormat: Text.PlainText
                font.family: "monospace"
                font.pixelSize: 8
                color: Qt.rgba(0.5, 0.5, 0.5, 0.8)
            }
        }
        Text {
            visible: !card.list.rows || card.list.rows.length === 0
            width: parent.width
            height: parent.height - 14
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "Nothing in this range"
            font.family: "Geist"
            font.pixelSize: 10
            color: "gray"
        }
        Repeater {
            model: card.list.rows || []
            Item {
                id: row
                required property var modelData
                required property int index
                width: parent.width
                height: 14
                Rectangle {
                    height: parent.height
                    radius: 4
                    width: Math.max(card.revealed ? parent.width * row.modelData.fraction : 0, 4)
                    color: Qt.rgba(AnalyticsStyle.accent.r, AnalyticsStyle.accent.g, AnalyticsStyle.accent.b,
                                   card.hovered === row.modelData.name ? 0.3 : 0.16)
                    Behavior on width {
                        SequentialAnimation {
                            PauseAnimation { duration: row.index * 40 }
                            NumberAnimation { duration: Spring.durationMs(0.6, 0.85); easing: Spring.easing(0.6, 0.85) }
                        }
                    }
                }
                Text {
                    x: 5
                    width: parent.width - valueText.width - 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.name
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.family: "Geist"
                    font.pixelSize: 10
                    color: PanelPalette.primary
                }
                Text {
                    id: valueText
                    anchors.right: parent.right
                    anchors.rightMargin: 5
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.value
                    textFormat: Text.PlainText
                    font.family: "monospace"
                    font.pixelSize: 9
                    font.weight: Font.DemiBold
                    color: PanelPalette.primary
                }
                HoverHandler {
                    id: rowHover
                    onHoveredChanged: {
                        if (hovered)
                            card.hovered = row.modelData.name
                        else if (card.hovered === row.modelData.name)
                            card.hovered = ""
                    }
                }
                ToolTip.visible: rowHover.hovered
                ToolTip.delay: 600
                ToolTip.text: row.modelData.help
            }
        }
    }
}
