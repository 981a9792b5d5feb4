import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// The header row at the top of a tool page: back to home, the tool's icon and title, and
// the page's own trailing controls.
//   ProtoHeader { view: "timers"; darkMode: page.darkMode; width: parent.width }
//   ProtoHeader { view: "stats"; trailing: Component { Row { … } } }
// Without a `trailing` component the header shows the "Prototype" badge; a page that wants
// neither gives an empty one (`Component { Item {} }`).
Item {
    id: header

    property string view: "home"
    property Component trailing: null
    property bool darkMode: true
    readonly property bool showsBadge: trailing === null
    readonly property alias trailingItem: trailingLoader.item

    ProtoStyle { id: ps; darkMode: header.darkMode }

    implicitWidth: row.implicitWidth
    implicitHeight: 28

    Row {
        id: row
        height: parent.height
        spacing: 8

        ProtoBackButton {
            anchors.verticalCenter: parent.verticalCenter
            darkMode: header.darkMode
        }
        ProtoFeatureIcon {
            anchors.verticalCenter: parent.verticalCenter
            view: header.view
            size: 28
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            objectName: "headerTitle"
            text: DuvivPages.title(header.view)
            textFormat: Text.PlainText
            font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 13
            color: ps.primary
        }
    }

    Rectangle {
        id: badge
        objectName: "prototypeBadge"
        visible: header.showsBadge
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: badgeText.implicitWidth + 12
        height: badgeText.implicitHeight + 6
        radius: height / 2
        color: ps.tertiaryFill
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: "Prototype"
            font.family: "Geist"; font.pixelSize: 9
            color: ps.grey
        }
    }

    Loader {
        id: trailingLoader
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: header.trailing
        active: header.trailing !== null
    }
}
