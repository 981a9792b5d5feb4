import QtQuick
import QtQuick.Layouts
import Tindral.Settings

// One row of a section: a label (with an optional badge, and an optional short note under
// it) on the left, secondary text and the row's control on the right.
RowLayout {
    id: row
    property string label
    property string badge
    property string detail
    property string note
    default property alias control: holder.data
    Layout.fillWidth: true
    Layout.minimumHeight: 36
    spacing: 8
    opacity: enabled ? 1 : 0.45

    ColumnLayout {
        spacing: 1
        Layout.fillWidth: row.badge.length === 0
        Text {
            text: row.label
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: SettingsTheme.text
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        Text {
            objectName: "rowNote"
            visible: row.note.length > 0
            text: row.note
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: SettingsTheme.secondaryText
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
        }
    }
    SettingsBadge {
        visible: row.badge.length > 0
        text: row.badge
    }
    Item {
        visible: row.badge.length > 0
        Layout.fillWidth: true
    }
    Text {
        visible: row.detail.length > 0
        text: row.detail
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: SettingsTheme.secondaryText
    }
    Item {
        id: holder
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
        Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
    }
}
