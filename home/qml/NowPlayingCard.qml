import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Home

// The home page's Now Playing card: artwork (opens the player), title and artist, the
// progress row with the seek slider, and the transport row; "Nothing playing" otherwise.
// NowPlayingCardModel holds the state and the rules.
//   NowPlayingCard { width: …; darkMode: page.darkMode; active: !page.isDuvivMeasuring }
Item {
    id: card

    property bool darkMode: true
    property bool active: true
    readonly property alias model: np

    ProtoStyle { id: ps; darkMode: card.darkMode }
    NowPlayingCardModel { id: np; active: card.active && card.visible }

    implicitWidth: 280
    implicitHeight: Math.max(52, column.implicitHeight) + 16

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: ps.secondaryFill
        opacity: 0.55
    }

    Item {
        id: artworkButton
        x: 8
        width: 52
        height: 52
        anchors.verticalCenter: parent.verticalCenter
        Rectangle {
            anchors.fill: parent
            radius: 8
            visible: !art.hasImage
            color: ps.tertiaryFill
            Symbol { anchors.centerIn: parent; name: "music.note"; color: ps.grey; size: 20 }
        }
        ArtworkImage {
            id: art
            anchors.fill: parent
            radius: 8
            image: np.artwork
        }
        MouseArea {
            anchors.fill: parent
            onClicked: np.openPlayer()
        }
    }

    Column {
        id: column
        x: artworkButton.x + artworkButton.width + 8
        width: Math.max(0, card.width - x - 8)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            text: "Now Playing"
            font.family: "Geist"; font.pixelSize: 9
            color: ps.grey
        }
        Text {
            objectName: "trackTitle"
            width: parent.width
            text: np.hasContent ? np.title : "Nothing playing"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 12
            color: ps.primary
        }
        Text {
            width: parent.width
            text: np.hasContent ? np.artist : "Start music in any app"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: "Geist"; font.pixelSize: 10
            color: ps.grey
        }
        Item {
            id: progressRow
            objectName: "progressRow"
            visible: np.hasContent && np.showsProgress
            width: parent.width
            height: visible ? 14 : 0

            // Made only while shown (a track with a known length).
            Loader {
                anchors.fill: parent
                active: progressRow.visible
                sourceComponent: Item {
                    Text {
                        id: elapsedLabel
                        anchors.verticalCenter: parent.verticalCenter
                        text: np.elapsedText
                        // Tabular digits: the row keeps its width as the times count.
                        font.family: "Geist Tabular"; font.pixelSize: 9
                        color: ps.grey
                    }
                    CustomSlider {
                        id: slider
                        objectName: "progressSlider"
                        x: elapsedLabel.width + 6
                        width: Math.max(0, durationLabel.x - 6 - x)
                        height: 14
                        value: np.shownElapsed
                        from: 0
                        to: np.sliderUpper
                        color: ps.primary
                        trackingEnabled: np.canSeek
                        onValueEdited: (v) => np.sliderEdited(v)
                        onDragChange: (v) => np.sliderMoved(v)
                        onValueChange: (v) => np.sliderReleased(v)
                        ToolTip.text: np.sliderHelp
                        ToolTip.visible: np.sliderHelp.length > 0 && sliderHover.hovered
                        HoverHandler { id: sliderHover }
                    }
                    Text {
                        id: durationLabel
                        x: parent.width - width
                        anchors.verticalCenter: parent.verticalCenter
                        text: np.durationText
                        font.family: "Geist Tabular"; font.pixelSize: 9
                        color: ps.grey
                    }
                }
            }
        }
        Row {
            objectName: "transportRow"
            visible: np.hasContent
            topPadding: 2
            spacing: 6
            Repeater {
                model: np.transport
                Item {
                    id: button
                    required property var modelData
                    required property int index
                    width: 24
                    height: 22
                    opacity: modelData.opacity
                    Symbol {
                        anchors.centerIn: parent
                        name: button.modelData.symbol
                        color: button.modelData.isPlayPause ? ps.primary : ps.grey
                        size: 11
                    }
                    MouseArea {
                        id: buttonArea
                        anchors.fill: parent
                        enabled: button.modelData.enabled
                        hoverEnabled: true
                        onClicked: np.press(button.index)
                    }
                    ToolTip.text: modelData.help
                    ToolTip.visible: modelData.help.length > 0 && buttonHover.hovered
                    HoverHandler { id: buttonHover }
                }
            }
        }
    }
}
