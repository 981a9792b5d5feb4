import QtQuick
import QtQuick.Controls
import Tindral.Shell
import Tindral.Ui

// One row of the daily list: name, symbol, chance, low, the range bar, high.
HomeTileButtonStyle {
    id: root
    property var row: ({})
    property var page: null

    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: row.tooltip || ""
    Accessible.name: row.accessibleName || ""
    Accessible.selected: row.selected === true

    contentItem: Item {
        implicitHeight: 19
        implicitWidth: 200
        Rectangle {
            anchors.fill: parent
            radius: 7
            color: root.row.selected ? Qt.rgba(1, 1, 1, 0.18) : root.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        }
        Row {
            id: line
            x: 6
            width: parent.width - 12
            height: parent.height
            spacing: 6
            Text {
                width: 40
                anchors.verticalCenter: parent.verticalCenter
                text: root.row.title || ""
                color: "white"
                font.pixelSize: 11
                font.weight: root.row.strong ? Font.DemiBold : Font.Medium
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Item {
                    width: 18
                    height: 14
                    WXConditionSymbol {
                        anchors.centerIn: parent
                        symbolName: root.row.symbol || ""
                        size: 11
                        scale: root.hovered ? 1.15 : 1
                    }
                }
                Text {
                    width: 22
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.row.chanceText || ""
                    color: Qt.rgba(0.5, 0.82, 1.0, 1)
                    font.pixelSize: 7
                    font.weight: Font.Bold
                }
            }
            Text {
                width: 28
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: root.row.lowText || ""
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 11
                font.weight: Font.Medium
            }
            WXRangeBar {
                id: bar
                width: line.width - 40 - 42 - 28 - 28 - 4 * 6
                anchors.verticalCenter: parent.verticalCenter
                index: root.row.index || 0
                lowColor: root.row.lowColor || "white"
                midColor: root.row.midColor || "white"
                highColor: root.row.highColor || "white"
                geometry: root.page ? root.page.rangeBar(root.row.index || 0, width) : ({})
            }
            Text {
                width: 28
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: root.row.highText || ""
                color: "white"
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
    }
}
