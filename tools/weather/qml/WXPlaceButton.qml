import QtQuick
import QtQuick.Controls
import Tindral.Shell
import Tindral.Ui

// The place switcher: name, a location mark for this machine's place, and a chevron.
HomeTileButtonStyle {
    id: root
    property var place: ({})
    readonly property bool hovering: hovered

    leftInset: -6
    x: -6
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: place.tooltip || ""
    Accessible.name: place.accessibleName || ""

    contentItem: Item {
        implicitWidth: label.implicitWidth + 12
        implicitHeight: label.implicitHeight + 6
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Qt.rgba(1, 1, 1, root.hovering ? 0.16 : 0)
            Behavior on color { ColorAnimation { duration: 180 } }
        }
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 4
            Symbol {
                visible: root.place.isCurrent === true
                anchors.verticalCenter: parent.verticalCenter
                name: "location.fill"
                size: 8
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.place.name || ""
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                width: Math.min(implicitWidth, 130)
            }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: root.hovering ? 1 : 0
                name: "chevron.down"
                size: 7
                opacity: root.hovering ? 1 : 0.55
            }
        }
    }
}
