import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The music activity's level meter: four bars in the artwork tint (grey while
// "coloredSpectrogram" is off), moving while `playing`. AudioSpectrum holds the motion,
// AudioSpectrumBars draws it.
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

    AudioSpectrumBars {
        objectName: "spectrumBars"
        width: root.implicitWidth
        height: root.implicitHeight
        spectrum: spectrum
    }
}
