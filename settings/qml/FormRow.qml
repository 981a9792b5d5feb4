import QtQuick
import QtQuick.Layouts
import Tindral.Settings

// One row of a section: a label on the left, its control on the right.
RowLayout {
    id: row
    property string label
    property string detail          // secondary text after the label's spacer
    property alias labelItem: labelText
    default property alias control: holder.data
    Layout.fillWidth: true
    Layout.minimumHeight: 36
    spacing: 8
    opacity: enabled ? 1 : 0.45

    Text {
        id: labelText
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: SettingsTheme.text
        Layout.fillWidth: true
        elide: Text.ElideRight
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
