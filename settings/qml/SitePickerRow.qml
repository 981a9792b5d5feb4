import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Settings

// One site picker of the Analytics pane: a spinner while the list loads, the store's message
// (or "None found for this account") for an empty list, else the picker.
FormRow {
    id: row
    property string provider
    property var pickerState: ({})
    property QtObject model
    BusyIndicator {
        visible: row.pickerState.state === "loading"
        running: visible
        implicitWidth: 16
        implicitHeight: 16
    }
    Text {
        visible: row.pickerState.state === "message"
        width: 260
        text: row.pickerState.message !== undefined ? row.pickerState.message : ""
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignRight
        font.pixelSize: 12
        color: SettingsTheme.secondaryText
    }
    SettingsPicker {
        objectName: "site:" + row.provider
        visible: row.pickerState.state === "picker"
        model: row.pickerState.entries !== undefined ? row.pickerState.entries : []
        textRole: "text"
        currentIndex: row.pickerState.index !== undefined ? row.pickerState.index : -1
        onActivated: (index) => row.model.chooseSite(row.provider, index)
    }
}
