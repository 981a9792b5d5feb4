import QtQuick
import QtQuick.Layouts
import Tindral.Settings

// One section of a pane's form: a header (with an optional badge), the rows on a rounded
// group, and an optional footer in small secondary text.
ColumnLayout {
    id: section
    property string title
    property string badge
    property string footer
    property int footerAlignment: Text.AlignLeft
    default property alias rows: group.data
    Layout.fillWidth: true
    spacing: 6

    RowLayout {
        visible: section.title.length > 0
        spacing: 6
        Layout.leftMargin: 4
        Text {
            text: section.title
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.bold: true
            color: SettingsTheme.text
        }
        SettingsBadge {
            visible: section.badge.length > 0
            text: section.badge
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: group.implicitHeight + 8
        radius: 8
        color: SettingsTheme.group
        border.color: SettingsTheme.separator
        border.width: 1
        ColumnLayout {
            id: group
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 4
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 0
        }
    }

    Text {
        visible: section.footer.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        text: section.footer
        textFormat: Text.StyledText
        wrapMode: Text.WordWrap
        horizontalAlignment: section.footerAlignment
        font.pixelSize: 11
        color: SettingsTheme.secondaryText
    }
}
