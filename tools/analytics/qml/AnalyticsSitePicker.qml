import QtQuick
import Tindral.Ui
import Tindral.Analytics
import QtQuick.Controls
import Tindral.Shell

// The sites of a Google provider to choose from, with a filter above long lists.
Item {
    id: root
    property var picker: ({})
    property string filter
    signal filterEdited(string text)
    signal picked(string id, string name)
    signal done()
    signal reload()
    signal signOut()

    Column {
        anchors.fill: parent
        spacing: 6
        Row {
            id: headerRow
            width: parent.width
            height: 28
            spacing: 8
            Column {
                width: parent.width - filterBox.width - 80
                spacing: 1
                Text { text: root.picker.title || ""; textFormat: Text.PlainText; font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 12; color: PanelPalette.primary }
                Text { text: root.picker.subtitle || ""; textFormat: Text.PlainText; font.family: "Geist"; font.pixelSize: 9; color: "gray" }
            }
            Rectangle {
                id: filterBox
                visible: root.picker.showFilter === true
                width: visible ? 140 : 0
                height: 22
                radius: 7
                color: PanelPalette.faded(PanelPalette.primary, 0.06)
                TextField {
                    anchors.fill: parent
                    leftPadding: 8
                    rightPadding: 8
                    placeholderText: "Filter"
                    text: root.filter
                    font.family: "Geist"
                    font.pixelSize: 10
                    color: PanelPalette.primary
                    background: null
                    onTextEdited: root.filterEdited(text)
                }
            }
            AnalyticsRefreshButton {
                anchors.verticalCenter: parent.verticalCenter
                spinning: root.picker.loading === true
                onTapped: root.reload()
            }
            AnalyticsButton {
                visible: root.picker.canDismiss === true
                anchors.verticalCenter: parent.verticalCenter
                title: "Done"
                onClicked: root.done()
            }
        }
        Item {
            width: parent.width
            height: parent.height - headerRow.height - 6
            AnalyticsSkeleton {
                anchors.fill: parent
                rows: true
                visible: root.picker.body === "skeleton"
            }
            AnalyticsMessage {
                anchors.fill: parent
                visible: root.picker.body === "error"
                icon: "exclamationmark.triangle.fill"
                title: root.picker.errorTitle || ""
                message: root.picker.errorText || ""
                actionTitle: "Try Again"
                onAction: root.reload()
            }
            AnalyticsMessage {
                anchors.fill: parent
                visible: root.picker.body === "empty"
                icon: "tray"
                title: root.picker.emptyTitle || ""
                message: "This Google account can't see any. Add it as a viewer, or sign in with another account."
                actionTitle: "Sign Out"
                onAction: root.signOut()
            }
            Text {
                anchors.centerIn: parent
                visible: root.picker.body === "noMatch"
                text: "No matching sites"
                font.family: "Geist"
                font.pixelSize: 11
                color: "gray"
            }
            AnalyticsCard {
                anchors.fill: parent
                visible: root.picker.body === "list"
                ListView {
                    anchors.fill: parent
                    anchors.margins: 8
                    clip: true
                    spacing: 3
                    model: root.picker.rows || []
                    delegate: Rectangle {
                        required property var modelData
                        width: ListView.view.width
                        height: 34
                        radius: 8
                        color: PanelPalette.faded(PanelPalette.primary, modelData.selected ? 0.07 : 0.03)
                        Row {
                            x: 6
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            Rectangle {
                                width: 22
                                height: 22
                                radius: 6
                                color: Qt.rgba(AnalyticsStyle.accent.r, AnalyticsStyle.accent.g, AnalyticsStyle.accent.b, 0.14)
                                Symbol { anchors.centerIn: parent; name: root.picker.symbol || ""; size: 9; color: AnalyticsStyle.accent }
                            }
                            Column {
                                spacing: 1
                                Text { text: modelData.name; textFormat: Text.PlainText; font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 11; color: PanelPalette.primary }
                                Text { text: modelData.detail; textFormat: Text.PlainText; font.family: "Geist"; font.pixelSize: 9; color: "gray" }
                            }
                        }
                        Symbol {
                            visible: modelData.selected
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            name: "checkmark"
                            size: 10
                            color: AnalyticsStyle.accent
                        }
                        TapHandler { onTapped: root.picked(modelData.id, modelData.name) }
                    }
                }
            }
        }
    }
}
