import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The music activity of the closed notch: two wings beside the black notch block while a
// track plays. Standard form: artwork and scrolling title on the left, artist and level
// meter on the right, H + 12 high. Inline form (a track change in the inline peek style):
// a small artwork, the title and artist on either side of the camera housing in a 380-point
// black middle, and the meter in a square that widens with a swipe; H high.
// Sizes and tints come from MusicLiveActivityModel.
//   MusicLiveActivity { closedWidth: W; closedHeight: H; inlineForm: false }
Item {
    id: activity

    property real closedWidth: 0
    property real closedHeight: 0
    property real gestureProgress: 0
    property bool inlineForm: false
    readonly property alias activityModel: music

    implicitWidth: inlineForm ? music.inlineWidth : music.standardWidth
    implicitHeight: inlineForm ? music.inlineHeight : music.standardHeight

    MusicLiveActivityModel {
        id: music
        closedWidth: activity.closedWidth
        closedHeight: activity.closedHeight
        gestureProgress: activity.gestureProgress
    }

    // The meter: the spectrum's bars in the tint, or the chosen custom animation when
    // "useMusicVisualizer" is off.
    component Visualizer: Item {
        id: visualizer
        property color tint: "white"
        property bool useSpectrum: true
        property bool playing: false

        AudioSpectrumView {
            visible: visualizer.useSpectrum
            anchors.centerIn: parent
            playing: visualizer.playing
            tint: visualizer.tint
        }
        Loader {
            anchors.fill: parent
            active: !visualizer.useSpectrum
            sourceComponent: VisualizerAnimationContainer {}
        }
    }

    // ---- standard form ----
    Item {
        id: standard
        visible: !activity.inlineForm
        width: music.standardWidth
        height: music.standardHeight

        Item {
            id: leftWing
            width: music.wingWidth
            height: music.standardHeight
            clip: true

            Row {
                x: music.leadingPadding
                anchors.verticalCenter: parent.verticalCenter
                spacing: music.wingSpacing

                MusicLiveActivityArtwork {
                    objectName: "musicArtwork"
                    anchors.verticalCenter: parent.verticalCenter
                    width: music.artworkSide
                    height: music.artworkSide
                    image: music.albumArt
                    radius: music.artworkRadius
                    fill: true
                }
                MarqueeText {
                    objectName: "musicTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: music.songTitle
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    textStyle: "subheadline"
                    textColor: music.titleColor
                    minDuration: 1.0
                    frameWidth: music.titleWidth
                }
            }
        }

        Rectangle {
            id: block
            x: music.wingWidth
            width: music.blockWidth
            height: music.standardHeight
            color: "black"
        }

        Item {
            id: rightWing
            x: music.wingWidth + music.blockWidth
            width: music.wingWidth
            height: music.standardHeight

            Row {
                anchors.right: parent.right
                anchors.rightMargin: music.trailingPadding
                height: parent.height
                spacing: music.wingSpacing
                layoutDirection: Qt.LeftToRight

                Text {
                    objectName: "musicArtist"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, rightWing.width - music.trailingPadding - music.wingSpacing
                                    - music.visualizerSlotWidth)
                    text: music.artistName
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: music.standardTint
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignRight
                }
                Visualizer {
                    width: music.visualizerSlotWidth
                    height: music.standardHeight
                    tint: music.standardTint
                    useSpectrum: music.useMusicVisualizer
                    playing: music.isPlaying
                }
            }
        }
    }

    // ---- inline form ----
    Item {
        id: inline
        visible: activity.inlineForm
        width: music.inlineWidth
        height: music.inlineHeight

        MusicLiveActivityArtwork {
            id: inlineArtwork
            anchors.verticalCenter: parent.verticalCenter
            width: music.inlineArtworkSide
            height: music.inlineArtworkSide
            image: music.albumArt
            radius: music.inlineArtworkRadius
            fill: false
        }

        Rectangle {
            id: middle
            x: inlineArtwork.width + music.inlineSpacing
            width: music.inlineMiddleWidth
            height: music.inlineHeight
            color: "black"

            MarqueeText {
                anchors.verticalCenter: parent.verticalCenter
                text: music.songTitle
                textStyle: "body"
                textColor: music.inlineTint
                minDuration: 0.4
                frameWidth: music.inlineTitleWidth
            }
            Text {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, music.inlineArtistWidth)
                text: music.artistName
                textFormat: Text.PlainText
                color: music.inlineTint
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        Visualizer {
            x: middle.x + middle.width + music.inlineSpacing
            anchors.verticalCenter: parent.verticalCenter
            width: music.inlineSquareWidth
            height: music.inlineArtworkSide
            tint: music.inlineTint
            useSpectrum: music.useMusicVisualizer
            playing: music.isPlaying
        }
    }
}
