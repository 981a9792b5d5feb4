import QtQuick
import Tindral.Shell

// One cell of the hourly strip; the page owns the hover state.
Item {
    id: root
    property string label
    property string symbol
    property int chance: 0
    property string value
    property bool emphasized: false
    property bool hovered: false
    property bool compactValue: false
    signal hover(bool entered)

    implicitWidth: Math.max(38, column.implicitWidth + 6)
    implicitHeight: 62

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: root.hovered ? Qt.rgba(1, 1, 1, 0.16) : root.emphasized ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
    }
    HoverHandler {
        onHoveredChanged: root.hover(hovered)
    }
    Column {
        id: column
        anchors.centerIn: parent
        spacing: 2
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.label
            color: Qt.rgba(1, 1, 1, root.emphasized || root.hovered ? 1 : 0.8)
            font.pixelSize: 9
            font.weight: root.emphasized ? Font.Bold : Font.Medium
        }
        Item {
            width: 30
            height: 26
            anchors.horizontalCenter: parent.horizontalCenter
            WXConditionSymbol {
                anchors.horizontalCenter: parent.horizontalCenter
                y: root.hovered ? 1 : 2
                symbolName: root.symbol
                size: 14
                scale: root.hovered ? 1.15 : 1
                Behavior on scale { NumberAnimation { duration: 180 } }
            }
            Text {
                visible: root.chance >= 20
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                text: root.chance + "%"
                color: Qt.rgba(0.5, 0.82, 1.0, 1)
                font.pixelSize: 7
                font.weight: Font.Bold
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.value
            color: "white"
            font.pixelSize: root.compactValue ? 8 : 11
            font.weight: root.compactValue ? Font.Medium : Font.DemiBold
        }
    }
}
