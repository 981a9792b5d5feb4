import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The music visualizer animation: the animation chosen in "selectedVisualizer" at its
// speed, or the default animation, looping. Fills the space it is given.
LottieAnimationItem {
    id: player

    url: source.url
    speed: source.speed
    loops: true

    VisualizerAnimationSource { id: source }
}
