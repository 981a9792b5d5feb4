import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Notes

// One note in the sidebar: its title, date and preview, a tilted pin when pinned, a delete
// button under the pointer (never on the selected row) and a context menu. The yellow
// selection highlight is the list's own, so it glides from row to row.
Item {
    id: row

    property var note: ({})
    readonly property bool isSelected: note.selected === true
    readonly property bool hovering: hover.hovered
    readonly property color ink: isSelected ? "black" : PanelPalette.primary

    signal select()
    signal pin()
    signal remove()
    signal copy()

    implicitHeight: column.implicitHeight + 14

    // The unselected row's own fill.
    Rectangle {
        anchors.fill: parent
        radius: 10
        antialiasing: true
        visible: !row.isSelected
        color: PanelPalette.faded(PanelPalette.primary, row.hovering ? 0.07 : 0.035)
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    Column {
        id: column
        x: 9
        y: 7
        width: row.width - 18 - (deleteButton.shown ? 22 : 0)
        spacing: 2

        Row {
            width: parent.width
            spacing: 4
            opacity: row.note.blank ? 0.5 : 1
            Symbol {
                id: pinMark
                anchors.verticalCenter: parent.verticalCenter
                visible: scale > 0.01
                scale: row.note.pinned ? 1 : 0.00001
                opacity: row.note.pinned ? 1 : 0
                Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                Behavior on opacity { NumberAnimation { duration: 150 } }
                width: visible ? 7 : 0
                name: "pin.fill"
                size: 7
                rotation: 30
                color: row.isSelected ? "black" : NotesColors.named("orange", PanelPalette.dark)
            }
            Text {
                objectName: "rowTitle"
                width: parent.width - (pinMark.visible ? 11 : 0)
                text: row.note.title || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: row.ink
                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 11
            }
        }
        Row {
            width: parent.width
            spacing: 4
            Text {
                id: dateLabel
                text: row.note.dateText || ""
                textFormat: Text.PlainText
                color: PanelPalette.faded(row.ink, 0.55)
                font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
            }
            Text {
                objectName: "rowPreview"
                width: parent.width - dateLabel.width - 4
                text: row.note.preview || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: PanelPalette.faded(row.ink, 0.45)
                font.family: "Geist"; font.pixelSize: 9
            }
        }
    }

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: row.select()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: contextMenu.popup()
    }
    containmentMask: RoundedHitShape { width: row.width; height: row.height; radius: 10 }

    HomeTileButtonStyle {
        id: deleteButton
        objectName: "rowDelete"
        readonly property bool shown: row.hovering && !row.isSelected
        anchors.right: parent.right
        anchors.rightMargin: 9
        y: 7
        visible: scale > 0.01
        scale: shown ? 1 : 0.00001
        opacity: shown ? 1 : 0
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        Behavior on opacity { NumberAnimation { duration: 150 } }
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: "Delete"
        contentItem: Rectangle {
            implicitWidth: 16; implicitHeight: 16; radius: 8
            color: PanelPalette.faded(PanelPalette.primary, 0.08)
            Symbol { anchors.centerIn: parent; name: "xmark"; size: 7; color: PanelPalette.faded(PanelPalette.primary, 0.6) }
        }
        onClicked: row.remove()
    }

    Menu {
        id: contextMenu
        MenuItem { text: row.note.pinned ? "Unpin" : "Pin"; onTriggered: row.pin() }
        MenuItem { text: "Copy"; enabled: !row.note.blank; onTriggered: row.copy() }
        MenuSeparator {}
        MenuItem { text: "Delete"; onTriggered: row.remove() }
    }
}
