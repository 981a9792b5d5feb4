import QtQuick
import Tindral.Shell

// One feature, permission or choice: a blue symbol tile, the title (with an optional badge)
// over the detail and an optional link, and a trailing control given as `trailing`.
Rectangle {
    id: row
    property string symbol
    property string title
    property string detail
    property string badge: ""
    property string link: ""
    signal linkClicked()
    default property alias trailing: trailingSlot.data

    implicitHeight: Math.max(34, texts.implicitHeight) + 24
    radius: 12
    color: OnboardingAppearance.fade(OnboardingAppearance.primary, 0.05)
    border.width: 1
    border.color: OnboardingAppearance.fade(OnboardingAppearance.primary, 0.08)

    Rectangle {
        id: tile
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 34; height: 34; radius: 9
        color: OnboardingAppearance.fade(OnboardingAppearance.brandBlue, 0.15)
        Symbol { anchors.centerIn: parent; name: row.symbol; color: OnboardingAppearance.brandBlue; size: 15 }
    }
    Column {
        id: texts
        x: tile.x + tile.width + 12
        anchors.verticalCenter: parent.verticalCenter
        width: trailingSlot.x - 8 - x
        spacing: 2
        Row {
            spacing: 6
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.title
                textFormat: Text.PlainText
                color: OnboardingAppearance.primary
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            OnboardingBadge {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.badge !== ""
                text: row.badge
            }
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: row.detail
            textFormat: Text.PlainText
            color: OnboardingAppearance.secondary
            font.pixelSize: 12
        }
        Text {
            objectName: "rowLink"
            visible: row.link !== ""
            text: row.link
            textFormat: Text.PlainText
            color: OnboardingAppearance.brandBlue
            font.pixelSize: 12
            font.underline: linkArea.containsMouse
            Accessible.role: Accessible.Link
            Accessible.name: text
            MouseArea {
                id: linkArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: row.linkClicked()
            }
        }
    }
    Item {
        id: trailingSlot
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
