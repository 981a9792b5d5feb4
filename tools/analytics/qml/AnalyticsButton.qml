import QtQuick
import Tindral.Ui
import Tindral.Analytics

// A capsule button of the analytics views: primary in the accent, secondary quiet. Disabled, it
// is drawn at 0.4 and takes no clicks.
Rectangle {
    id: button
    property string title
    property bool primary: false
    signal clicked()

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 24
    radius: height / 2
    opacity: enabled ? 1 : 0.4
    color: primary ? AnalyticsStyle.accent : PanelPalette.faded(PanelPalette.primary, area.containsMouse ? 0.12 : 0.08)
    scale: area.pressed ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: 120 } }

    Text {
        id: label
        anchors.centerIn: parent
        text: button.title
        textFormat: Text.PlainText
        font.family: "Geist"
        font.weight: Font.Medium
        font.pixelSize: 11
        color: button.primary ? PanelPalette.windowBackground : PanelPalette.primary
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: button.enabled
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
