import QtQuick
import Tindral.Platform
import Tindral.Ui
import Tindral.Analytics
import Tindral.Shell

// What a provider still needs: its badge, a headline, a line of explanation and its buttons.
Item {
    id: layout
    property string provider: "datafast"
    property string title
    property string message
    default property alias content: slot.data
    property bool appeared: false
    Component.onCompleted: appeared = true

    opacity: appeared ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.5, 0.7); easing: Spring.easing(0.5, 0.7) } }

    Column {
        anchors.centerIn: parent
        spacing: 10
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            radius: 12
            readonly property color tint: AnalyticsStyle.colorOf(layout.provider)
            color: Qt.rgba(tint.r, tint.g, tint.b, 0.14)
            scale: layout.appeared ? 1 : 0.8
            rotation: layout.appeared ? 0 : -8
            Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.5, 0.7); easing: Spring.easing(0.5, 0.7) } }
            Behavior on rotation { NumberAnimation { duration: Spring.durationMs(0.5, 0.7); easing: Spring.easing(0.5, 0.7) } }
            Symbol {
                anchors.centerIn: parent
                name: layout.provider === "datafast" ? "bolt.horizontal.fill" : "g.circle.fill"
                size: 18
                color: parent.tint
            }
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: layout.title
                textFormat: Text.PlainText
                font.family: "Geist"
                font.weight: Font.DemiBold
                font.pixelSize: 13
                color: PanelPalette.primary
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, 380)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: layout.message
                textFormat: Text.PlainText
                font.family: "Geist"
                font.pixelSize: 10
                color: "gray"
            }
        }
        Item {
            id: slot
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            width: implicitWidth
            height: implicitHeight
        }
    }
}
