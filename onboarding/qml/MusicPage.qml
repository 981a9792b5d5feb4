import QtQuick
import Tindral.Shell
import Tindral.Media
import Tindral.Onboarding

// Where music plays: one row per source, a tap selects it; the footer stores the choice.
OnboardingPage {
    id: page
    topSpacing: 20
    footer.primaryTitle: picker.buttonTitle
    footer.onPrimary: picker.confirmSelection()

    MediaSourcePicker {
        id: picker
        isStandalone: onboarding.flow.musicOnly
        onContinued: onboarding.flow.musicContinue()
    }

    Column {
        width: parent.width
        OnboardingHeader {
            width: parent.width
            symbol: "music.note"
            title: picker.title
            subtitle: picker.subtitle
        }
        Item { width: 1; height: 22 }
        Column {
            x: 24
            width: parent.width - 48
            spacing: 8
            Repeater {
                model: picker.cards
                Rectangle {
                    required property var modelData
                    objectName: "card-" + modelData.raw
                    width: parent.width
                    height: cardRow.implicitHeight + 20
                    radius: 12
                    color: modelData.selected ? onboarding.appearance.fade(onboarding.appearance.brandBlue, 0.12)
                                              : onboarding.appearance.fade(onboarding.appearance.primary, 0.04)
                    border.width: modelData.selected ? 1.5 : 1
                    border.color: modelData.selected ? onboarding.appearance.brandBlue
                                                     : onboarding.appearance.fade(onboarding.appearance.primary, 0.08)
                    Behavior on color { ColorAnimation { duration: 200 } }
                    MouseArea { anchors.fill: parent; onClicked: picker.select(modelData.raw) }
                    Row {
                        id: cardRow
                        x: 12; y: 10
                        width: parent.width - 24
                        spacing: 12
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: modelData.selected ? "checkmark.circle.fill" : "circle"
                            color: modelData.selected ? onboarding.appearance.brandBlue : onboarding.appearance.tertiary
                            size: 18
                        }
                        Column {
                            width: parent.width - 30
                            spacing: 2
                            Row {
                                spacing: 6
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData.title
                                    textFormat: Text.PlainText
                                    color: onboarding.appearance.primary
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }
                                OnboardingBadge {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: modelData.badge !== ""
                                    text: modelData.badge
                                }
                            }
                            Text {
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: modelData.description
                                textFormat: Text.PlainText
                                color: onboarding.appearance.secondary
                                font.pixelSize: 12
                            }
                            Text {
                                visible: modelData.link !== undefined
                                text: modelData.link !== undefined ? modelData.link : ""
                                textFormat: Text.PlainText
                                color: onboarding.appearance.brandBlue
                                font.pixelSize: 12
                                MouseArea { anchors.fill: parent; onClicked: Qt.openUrlExternally(modelData.linkUrl) }
                            }
                        }
                    }
                }
            }
        }
    }
}
