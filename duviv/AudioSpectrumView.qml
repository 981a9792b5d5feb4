import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The music activity's level meter: four bars in the artwork tint (grey while
// "coloredSpectrogram" is off), moving while `playing`. AudioSpectrum holds the motion.
//   AudioSpectrumView { playing: music.isPlaying; tint: music.avgColor }
Item {
    id: root

    property bool playing: false
    property color tint: "white"

    implicitWidth: 16
    implicitHeight: 14

    AudioSpectrum {
        id: spectrum
        playing: root.playing
        tint: root.tint
        // No ticks while the meter or its window is hidden.
        shown: root.visible && root.Window.window !== null && root.Window.window.visible
    }

    Repeater {
        model: spectrum.barCount
        Rectangle {
            required property int index
            readonly property real barScale: spectrum.scales[index] ?? 1

            x: index * 4
            width: 2
            height: root.implicitHeight * barScale
            y: (root.implicitHeight - height) / 2
            radius: 1
            antialiasing: true
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.lighter(spectrum.color, 1.2) }
                GradientStop { position: 1; color: spectrum.color }
            }
        }
    }
}
