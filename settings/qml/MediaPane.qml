import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Media
import Tindral.Settings

// Where now playing comes from, how it shows, and the player's buttons.
PaneScaffold {
    id: pane
    title: "Media"
    MediaPaneModel { id: rules }
    MusicControlSlots { id: slots }
    Setting { id: peekStyle; key: "sneakPeekStyles" }
    Setting { id: hideOption; key: "hideDuvivOption" }

    FormSection {
        title: "Media Source"
        FormRow {
            label: "Music Source"
            SettingsPicker {
                objectName: "musicSource"
                model: rules.sources
                textRole: "title"
                currentIndex: rules.sourceIndex
                onActivated: (index) => rules.chooseSource(index)
            }
        }
    }
    Text {
        visible: !rules.nowPlayingDeprecated
        Layout.fillWidth: true
        Layout.topMargin: -12
        Layout.leftMargin: 4
        text: "'Now Playing' was the only option on previous versions and works with all media apps."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        color: SettingsTheme.secondaryText
    }
    RowLayout {
        visible: rules.nowPlayingDeprecated
        Layout.fillWidth: true
        Layout.topMargin: -12
        Layout.leftMargin: 4
        Text {
            text: "YouTube Music requires this third-party app to be installed: "
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: SettingsTheme.secondaryText
        }
        Text {
            Layout.fillWidth: true
            text: rules.youtubeMusicProjectUrl
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 11
            font.underline: link.containsMouse
            color: "#0a84ff"
            MouseArea {
                id: link
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: rules.openYoutubeMusicProject()
            }
        }
    }

    FormSection {
        title: "Media playback live activity"
        FormRow {
            label: "Show music live activity"
            SettingsSwitch {
                checked: rules.liveActivity
                onToggled: rules.liveActivity = checked
            }
        }
        ToggleRow { label: "Show sneak peek on playback changes"; key: "enableSneakPeek" }
        FormRow {
            label: "Sneak Peek Style"
            SettingsPicker {
                model: ["Default", "Inline"]
                currentIndex: ["Default", "Inline"].indexOf(peekStyle.value)
                onActivated: (index) => peekStyle.value = ["Default", "Inline"][index]
            }
        }
        FormRow {
            label: "Media inactivity timeout"
            detail: rules.waitIntervalText
            RowLayout {
                spacing: 0
                SettingsButton {
                    objectName: "waitDown"
                    text: "−"
                    enabled: rules.canDecreaseWait
                    onClicked: rules.stepWait(-1)
                }
                SettingsButton {
                    objectName: "waitUp"
                    text: "+"
                    enabled: rules.canIncreaseWait
                    onClicked: rules.stepWait(1)
                }
            }
        }
        FormRow {
            label: "Full screen behavior"
            badge: "Beta"
            SettingsPicker {
                readonly property var raws: ["always", "nowPlayingOnly", "never"]
                model: ["Hide for all apps", "Hide for media app only", "Never hide"]
                currentIndex: raws.indexOf(hideOption.value)
                onActivated: (index) => hideOption.value = raws[index]
            }
        }
    }

    FormSection {
        title: "Media controls"
        footer: "Customize which controls appear in the music player. Volume expands when active."
        MusicSlotEditorView {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 4
            implicitWidth: 400
            slotModel: slots
            radius: 8
        }
        ToggleRow {
            label: "Show lyrics below artist name"
            badge: "Beta"
            key: "enableLyrics"
        }
    }
}
