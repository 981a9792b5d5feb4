import QtQuick
import QtQuick.Controls
import Tindral.Shell
import Tindral.Ui

// The city search panel: a field, "Current Location" and the cities found. Rules and keys live
// in WeatherCitySearchModel; this file lays out and draws.
Rectangle {
    id: root
    property var model: null

    color: Qt.rgba(0, 0, 0, 0.28)

    Component.onCompleted: Qt.callLater(function() { field.forceActiveFocus() })

    Column {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        Row {
            width: parent.width
            spacing: 8
            Rectangle {
                id: fieldBox
                width: parent.width - cancel.width - 8
                height: 30
                radius: 15
                color: Qt.rgba(1, 1, 1, 0.14)
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 6
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "magnifyingglass"
                        size: 11
                        color: Qt.rgba(1, 1, 1, 0.7)
                    }
                    TextField {
                        id: field
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 11 - 6 - 18 - 6
                        background: null
                        padding: 0
                        color: "white"
                        placeholderText: "Search for a city"
                        placeholderTextColor: Qt.rgba(1, 1, 1, 0.45)
                        font.pixelSize: 13
                        text: root.model ? root.model.query : ""
                        onTextEdited: if (root.model) root.model.query = text
                        Keys.onDownPressed: root.model.moveDown()
                        Keys.onUpPressed: root.model.moveUp()
                        Keys.onReturnPressed: root.model.submit()
                        Keys.onEnterPressed: root.model.submit()
                        Keys.onEscapePressed: root.model.close()
                    }
                    Item {
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        BusyIndicator {
                            anchors.fill: parent
                            running: root.model && root.model.loading
                            visible: running
                        }
                        Symbol {
                            anchors.centerIn: parent
                            visible: root.model && !root.model.loading && root.model.query.length > 0
                            name: "xmark.circle.fill"
                            size: 11
                            color: Qt.rgba(1, 1, 1, 0.6)
                            Accessible.name: "Clear search"
                            TapHandler { onTapped: root.model.clear() }
                        }
                    }
                }
            }
            HomeTileButtonStyle {
                id: cancel
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.model.close()
                contentItem: Text {
                    text: "Cancel"
                    color: "white"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                }
            }
        }

        Column {
            width: parent.width
            spacing: 2
            Repeater {
                model: root.model ? root.model.rows : []
                HomeTileButtonStyle {
                    id: rowButton
                    required property var modelData
                    required property int index
                    width: parent.width
                    onClicked: root.model.choose(index)
                    onHoveredChanged: if (hovered) root.model.highlighted = index
                    contentItem: Item {
                        implicitHeight: 34
                        Rectangle {
                            anchors.fill: parent
                            radius: 9
                            color: root.model && root.model.highlighted === rowButton.index ? Qt.rgba(1, 1, 1, 0.16) : "transparent"
                        }
                        Row {
                            x: 8
                            width: parent.width - 16
                            height: parent.height
                            spacing: 8
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 22
                                height: 22
                                radius: 11
                                color: Qt.rgba(1, 1, 1, 0.14)
                                Symbol { anchors.centerIn: parent; name: rowButton.modelData.symbol; size: 10 }
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 22 - 8 - 18 - 8
                                Text {
                                    width: parent.width
                                    text: rowButton.modelData.title
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: "white"
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                }
                                Text {
                                    visible: text.length > 0
                                    width: parent.width
                                    text: rowButton.modelData.subtitle
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: Qt.rgba(1, 1, 1, 0.65)
                                    font.pixelSize: 10
                                }
                            }
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: rowButton.modelData.checked
                                name: "checkmark"
                                size: 10
                            }
                        }
                    }
                }
            }
            Text {
                visible: text.length > 0
                topPadding: 6
                width: parent.width
                text: root.model ? root.model.noMatchesText : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 11
            }
        }
    }
}
