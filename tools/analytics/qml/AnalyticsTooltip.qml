import QtQuick
import Tindral.Ui
import Tindral.Analytics

// The chart's tooltip: the bucket's date, then both series' values.
Rectangle {
    id: tip
    property string title
    property string primaryLabel
    property string secondaryLabel
    property string primaryValue
    property string secondaryValue

    width: 132
    height: column.implicitHeight + 12
    radius: 8
    color: PanelPalette.faded(PanelPalette.windowBackground, 0.92)
    border.width: 0.5
    border.color: PanelPalette.faded(PanelPalette.primary, 0.12)

    Column {
        id: column
        x: 8
        y: 6
        width: parent.width - 16
        spacing: 4
        Text { text: tip.title; textFormat: Text.PlainText; font.family: "monospace"; font.pixelSize: 8; font.weight: Font.Medium; color: "gray" }
        // Two fixed rows: a new bucket changes their texts, it builds nothing.
        ValueRow { label: tip.primaryLabel; value: tip.primaryValue; bar: true }
        ValueRow { label: tip.secondaryLabel; value: tip.secondaryValue; bar: false }
    }

    component ValueRow: Item {
        required property string label
        required property string value
        required property bool bar
        width: parent.width
        height: 12
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: bar ? 6 : 7
            height: bar ? 6 : 2
            radius: bar ? 2 : 1
            color: bar ? AnalyticsStyle.accent : PanelPalette.faded(PanelPalette.primary, 0.75)
        }
        Text { x: 12; anchors.verticalCenter: parent.verticalCenter; text: label; textFormat: Text.PlainText; font.family: "Geist"; font.pixelSize: 9; color: "gray" }
        Text {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: value
            textFormat: Text.PlainText
            font.family: "monospace"
            font.pixelSize: 9
            font.weight: Font.DemiBold
            color: PanelPalette.primary
        }
    }
}
