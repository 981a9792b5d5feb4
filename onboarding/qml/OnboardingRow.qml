import QtQuick
import Tindral.Shell
import Tindral.Onboarding

// One feature or permission: a blue symbol tile, the title (with an optional badge) over the
// detail, and a trailing control given as `trailing`.
Rectangle {
    id: row
    property string symbol
    property string title
    property string detail
    property string badge: ""
    default property alias trailing: trailingSlot.data

    implicitHeight: Math.max(34, texts.implicitHeight) + 24
    radius: 12
    color: onboarding.appearance.fade(onboarding.appearance.primary, 0.05)
    border.width: 1
    border.color: onboarding.appearance.fade(onboarding.appearance.primary, 0.08)

    Rectangle {
        id: tile
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 34; height: 34; radius: 9
        color: onboarding.appearance.fade(onboarding.appearance.brandBlue, 0.15)
        Symbol { anchors.centerIn: parent; name: row.symbol; color: onboarding.appearance.brandBlue; size: 15 }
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
                color: onboarding.appearance.primary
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
            color: onboarding.appearance.secondary
            font.pixelSize: 12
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
