import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Media

// Where music plays, in the onboarding pages' look: the header, one row per source (a tap
// selects it), and the footer whose button stores the choice. The onboarding's music page
// shows it with its place in the flow (`footer.takeProgress`); on its own it draws its own
// backdrop.
OnboardingPageLayout {
    id: root
    property MediaSourcePicker picker
    property bool drawsBackground: true
    implicitWidth: 400
    implicitHeight: 600
    topSpacing: 20
    footer.primaryTitle: root.picker ? root.picker.buttonTitle : ""
    footer.onPrimary: if (root.picker) root.picker.confirmSelection()

    OnboardingBackground {
        parent: root
        z: -1
        anchors.fill: parent
        visible: root.drawsBackground
    }

    Column {
        width: parent.width
        OnboardingHeader {
            width: parent.width
            symbol: "music.note"
            tint: OnboardingAppearance.brandBlue
            title: root.picker ? root.picker.title : ""
            subtitle: root.picker ? root.picker.subtitle : ""
        }
        Item { width: 1; height: 22 }
        Column {
            x: 24
            width: parent.width - 48
            spacing: 8
            Repeater {
                model: root.picker ? root.picker.cards : []
                Item {
                    id: card
                    required property var modelData
                    readonly property bool selected: modelData.selected
                    objectName: "card-" + modelData.raw
                    width: parent.width
                    height: row.implicitHeight
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData.title
                    Accessible.checkable: true
                    Accessible.checked: selected
                    Accessible.onPressAction: root.picker.select(modelData.raw)

                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.picker.select(card.modelData.raw)
                    }
                    OnboardingRow {
                        id: row
                        width: parent.width
                        symbol: card.modelData.symbol
                        title: card.modelData.title
                        detail: card.modelData.description
                        badge: card.modelData.badge
                        link: card.modelData.link !== undefined ? card.modelData.link : ""
                        onLinkClicked: Qt.openUrlExternally(card.modelData.linkUrl)
                        Item {
                            width: 20
                            height: 20
                            Rectangle {
                                anchors.fill: parent
                                radius: 10
                                color: "transparent"
                                border.width: 1.5
                                border.color: OnboardingAppearance.tertiary
                                opacity: card.selected ? 0 : 1
                                Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.3, 0.8); easing: Spring.easing(0.3, 0.8) } }
                            }
                            Symbol {
                                anchors.centerIn: parent
                                name: "checkmark.circle.fill"
                                color: OnboardingAppearance.brandBlue
                                size: 20
                                opacity: card.selected ? 1 : 0
                                scale: card.selected ? 1 : 0.6
                                Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.3, 0.8); easing: Spring.easing(0.3, 0.8) } }
                                Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.3, 0.8); easing: Spring.easing(0.3, 0.8) } }
                            }
                        }
                    }
                    // The chosen row's outline and tint.
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: OnboardingAppearance.fade(OnboardingAppearance.brandBlue, 0.08)
                        border.width: 1.5
                        border.color: OnboardingAppearance.brandBlue
                        opacity: card.selected ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.3, 0.8); easing: Spring.easing(0.3, 0.8) } }
                    }
                }
            }
        }
    }
}
