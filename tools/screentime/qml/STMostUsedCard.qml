import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.ScreenTime

// The most used applications of the period (or its categories), each with its icon, time
// and share; a click on an application brings it forward or starts it.
HomeSurface {
    id: card
    property var model: null
    cornerRadius: 12
    padding: 8

    readonly property real rowHeight: 30

    Item {
        anchors.fill: parent
        implicitWidth: 180
        implicitHeight: header.height + 6 + Math.max(card.model ? card.model.topAppCount : 0, 1) * (card.rowHeight + 2)

        Row {
            id: header
            width: parent.width
            spacing: 4
            Text {
                id: heading
                anchors.verticalCenter: parent.verticalCenter
                text: "MOST USED"
                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 10
                color: "gray"
            }
            Item { width: header.width - heading.width - toggle.width - 8; height: 1 }
            STSegmented {
                id: toggle
                options: [false, true]
                titles: ["Apps", "Types"]
                selection: card.model ? card.model.showCategories : false
                onSelected: (v) => card.model.showCategories = v
            }
        }

        // Nothing used.
        Column {
            anchors.top: header.bottom
            anchors.topMargin: 6
            anchors.bottom: parent.bottom
            width: parent.width
            visible: card.model && card.model.mostUsedEmpty
            spacing: 4
            Item { width: 1; height: Math.max(0, (parent.height - 40) / 2) }
            Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: "square.stack.3d.up.slash"; size: 14; color: "gray" }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Nothing used in this period"
                font.family: "Geist"; font.pixelSize: 9
                color: "gray"
            }
        }

        // Categories.
        Column {
            anchors.top: header.bottom
            anchors.topMargin: 6
            width: parent.width
            spacing: 2
            visible: card.model && !card.model.mostUsedEmpty && card.model.showCategories
            Repeater {
                model: card.model && card.model.showCategories ? card.model.categoryRows : []
                Rectangle {
                    id: catRow
                    required property var modelData
                    width: parent.width
                    height: card.rowHeight
                    radius: 8
                    color: PanelPalette.faded(PanelPalette.primary, catHover.hovered || modelData.focused ? 0.08 : 0)
                    HoverHandler { id: catHover }
                    Row {
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Rectangle {
                            width: 18; height: 18; radius: 5
                            anchors.verticalCenter: parent.verticalCenter
                            scale: catHover.hovered || catRow.modelData.focused ? 1.12 : 1
                            gradient: Gradient {
                                GradientStop { position: 0; color: Qt.lighter(catRow.modelData.color, 1.15) }
                                GradientStop { position: 1; color: catRow.modelData.color }
                            }
                            Symbol { anchors.centerIn: parent; name: catRow.modelData.symbol; size: 9; color: "white" }
                        }
                        Column {
                            width: catRow.width - 12 - 24
                            spacing: 3
                            Item {
                                width: parent.width; height: 12
                                Text {
                                    text: catRow.modelData.title
                                    font.family: "Geist"; font.pixelSize: 10
                                    font.weight: catRow.modelData.focused ? Font.DemiBold : Font.Medium
                                    color: PanelPalette.primary
                                }
                                Text {
                                    anchors.right: parent.right
                                    text: catRow.modelData.time
                                    font.family: "Geist Tabular"; font.weight: Font.Medium; font.pixelSize: 9
                                    color: catRow.modelData.rank === 0 ? PanelPalette.primary : "gray"
                                }
                            }
                            STGrowBar {
                                width: parent.width
                                fraction: catRow.modelData.fraction
                                color: catRow.modelData.color
                                delay: catRow.modelData.rank * 0.05
                            }
                        }
                    }
                }
            }
        }

        // Applications.
        Flickable {
            anchors.top: header.bottom
            anchors.topMargin: 6
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            contentHeight: appColumn.height
            boundsBehavior: Flickable.StopAtBounds
            visible: card.model && !card.model.mostUsedEmpty && !card.model.showCategories
            Column {
                id: appColumn
                width: parent.width
                spacing: 2
                Repeater {
                    model: card.model && !card.model.showCategories ? card.model.apps : []
                    HomeTileButtonStyle {
                        id: appRow
                        required property var modelData
                        width: appColumn.width
                        onClicked: card.model.openApp(modelData.id)
                        ToolTip.visible: hovered
                        ToolTip.text: modelData.tooltip
                        Accessible.name: modelData.accessibleName
                        contentItem: Rectangle {
                            implicitHeight: card.rowHeight
                            radius: 8
                            color: PanelPalette.faded(PanelPalette.primary, appRow.hovered ? 0.08 : 0)
                            Row {
                                x: 6
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 6
                                Item {
                                    width: 18; height: 18
                                    anchors.verticalCenter: parent.verticalCenter
                                    scale: appRow.hovered ? 1.14 : 1
                                    rotation: appRow.hovered ? -4 : 0
                                    Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.25, 0.75); easing: Spring.easing(0.25, 0.75) } }
                                    Behavior on rotation { NumberAnimation { duration: Spring.durationMs(0.25, 0.75); easing: Spring.easing(0.25, 0.75) } }
                                    Image {
                                        anchors.fill: parent
                                        visible: appRow.modelData.icon !== ""
                                        source: appRow.modelData.icon
                                        sourceSize: Qt.size(36, 36)
                                        smooth: true
                                        mipmap: true
                                    }
                                    Symbol {
                                        anchors.centerIn: parent
                                        visible: appRow.modelData.icon === ""
                                        name: "app.dashed"; size: 16; color: "gray"
                                    }
                                }
                                Column {
                                    width: appRow.width - 12 - 24 - (appRow.hovered ? 17 : 0)
                                    spacing: 3
                                    Item {
                                        width: parent.width; height: 12
                                        Text {
                                            width: parent.width - timeText.width - 4
                                            elide: Text.ElideRight
                                            text: appRow.modelData.name
                                            textFormat: Text.PlainText
                                            font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10
                                            color: PanelPalette.primary
                                        }
                                        Text {
                                            id: timeText
                                            anchors.right: parent.right
                                            text: appRow.modelData.time
                                            font.family: "Geist Tabular"; font.weight: Font.Medium; font.pixelSize: 9
                                            color: appRow.modelData.rank === 0 ? PanelPalette.primary : "gray"
                                        }
                                    }
                                    STGrowBar {
                                        width: parent.width
                                        fraction: appRow.modelData.fraction
                                        color: appRow.modelData.color
                                        delay: appRow.modelData.rank * 0.05
                                    }
                                }
                                Symbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: appRow.hovered
                                    name: "arrow.up.forward.app"; size: 9; color: "gray"
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
