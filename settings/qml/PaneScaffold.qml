import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Settings

// A pane: its title (and toolbar items on the right) above a scrolling form of sections.
Item {
    id: pane
    property string title
    default property alias sections: form.data
    property alias toolbar: toolbarRow.data
    property alias below: belowHolder.data

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 14
            Layout.bottomMargin: 8
            Text {
                objectName: "paneTitle"
                text: pane.title
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.bold: true
                color: SettingsTheme.text
                Layout.fillWidth: true
            }
            RowLayout { id: toolbarRow; spacing: 8 }
        }
        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            contentHeight: form.implicitHeight + 24
            clip: true
            ColumnLayout {
                id: form
                width: scroll.availableWidth - 40
                x: 20
                spacing: 18
                Item { Layout.preferredHeight: 2 }
            }
        }
        ColumnLayout {
            id: belowHolder
            Layout.fillWidth: true
            spacing: 0
        }
    }
}
