import QtQuick
import Tindral.Weather

// The sky behind the card: a new picture cross-fades in (0.9 s) when the scene or day and
// night change; other redraws keep the running one.
Item {
    id: root
    property string scene: "partlyCloudy"
    property bool isDay: true
    property bool running: true
    property real cornerRadius: 0
    readonly property string key: scene + "-" + isDay

    Accessible.ignored: true

    property var current: null

    function swap() {
        const old = current
        current = layer.createObject(root, { scene: root.scene, isDay: root.isDay, opacity: old ? 0 : 1 })
        if (old) {
            current.opacity = 1
            old.fadeOut()
        }
    }
    onKeyChanged: swap()
    Component.onCompleted: swap()

    Component {
        id: layer
        WeatherSkyItem {
            id: sky
            anchors.fill: parent
            running: root.running
            cornerRadius: root.cornerRadius
            function fadeOut() { opacity = 0; fadingOut = true }
            property bool fadingOut: false
            Behavior on opacity { NumberAnimation { duration: 900; easing.type: Easing.InOutQuad } }
            onOpacityChanged: if (fadingOut && opacity === 0) sky.destroy()
        }
    }
}
