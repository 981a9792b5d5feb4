import QtQuick
import QtQuick.Controls
import Tindral.Settings

// A drop-down of plain-text entries (`textRole` of each model entry).
ComboBox {
    id: control
    implicitWidth: 200
    implicitHeight: 26
    font.pixelSize: 13
    background: Rectangle {
        radius: 6
        color: SettingsTheme.control
        border.color: SettingsTheme.separator
    }
    contentItem: Text {
        leftPadding: 8
        rightPadding: 24
        text: control.displayText
        textFormat: Text.PlainText
        font: control.font
        color: SettingsTheme.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: Text {
        x: control.width - width - 8
        anchors.verticalCenter: parent.verticalCenter
        text: "⌄"
        color: SettingsTheme.secondaryText
        font.pixelSize: 12
    }
    delegate: ItemDelegate {
        width: control.width
        highlighted: control.highlightedIndex === index
        contentItem: Text {
            text: !control.textRole ? modelData
                : (modelData && modelData[control.textRole] !== undefined ? modelData[control.textRole] : model[control.textRole])
            textFormat: Text.PlainText
            color: highlighted ? "white" : SettingsTheme.text
            font: control.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: highlighted ? SettingsTheme.accent : "transparent"
            radius: 4
        }
    }
    popup.background: Rectangle {
        color: SettingsTheme.group
        border.color: SettingsTheme.separator
        radius: 6
    }
}
