import QtQuick

// A day's temperature range on the week's scale, revealed from its middle once.
Item {
    id: root
    // From WeatherPageModel.rangeBar(index, width): x0, barWidth, dotCentre (-1: none).
    property var geometry: ({ x0: 0, barWidth: 4, dotCentre: -1 })
    property color lowColor: "white"
    property color midColor: "white"
    property color highColor: "white"
    property int index: 0
    property bool shown: false
    // The geometry's parts, with a dot-sized bar and no current dot while it has none.
    readonly property real x0: geometry && geometry.x0 !== undefined ? geometry.x0 : 0
    readonly property real barWidth: geometry && geometry.barWidth !== undefined ? geometry.barWidth : 4
    readonly property real dotCentre: geometry && geometry.dotCentre !== undefined ? geometry.dotCentre : -1

    implicitHeight: 19

    Component.onCompleted: reveal.start()
    SequentialAnimation {
        id: reveal
        PauseAnimation { duration: 150 + 40 * root.index }
        ScriptAction { script: root.shown = true }
    }

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 4
        radius: 2
        color: Qt.rgba(0, 0, 0, 0.18)
    }
    Rectangle {
        id: bar
        anchors.verticalCenter: parent.verticalCenter
        height: 4
        radius: 2
        width: root.shown ? root.barWidth : 4
        x: root.shown ? root.x0 : root.x0 + root.barWidth / 2 - 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.lowColor }
            GradientStop { position: 0.5; color: root.midColor }
            GradientStop { position: 1; color: root.highColor }
        }
        Behavior on width { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }
        Behavior on x { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        visible: root.dotCentre >= 0
        opacity: root.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 400 } }
        anchors.verticalCenter: parent.verticalCenter
        x: root.dotCentre - 2.5
        width: 5
        height: 5
        radius: 2.5
        color: "white"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.25)
    }
}
