import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Emoji

// One cell of the emoji grid: the emoji (with the tone already applied), its hover, press,
// selection and favourite looks, the staggered entrance and the launch played on each pick.
// A press then a release always picks, wherever the pointer is released.
Item {
    id: cell

    property string emoji
    property bool favorite: false
    property bool selected: false
    property int index: 0
    property color primary: "white"
    // The tooltip's text, asked for only while the pointer rests on the cell.
    property string tooltip

    signal hoverChanged(bool hovering)
    signal picked()
    signal menuRequested()

    property bool hovering: false
    property bool pressed: false
    property int launches: 0
    property bool shown: false

    readonly property alias containsMouse: area.containsMouse

    implicitHeight: 32
    z: hovering ? 1 : 0
    opacity: shown ? 1 : 0
    transform: Translate { y: cell.shown ? 0 : 6 }
    Behavior on opacity { NumberAnimation { duration: EmojiMotion.entranceMs; easing: EmojiMotion.entranceEasing } }

    // Entrance: 6 ms apart, none later than 0.24 s.
    Timer {
        interval: Math.min(cell.index, 40) * 6
        running: !cell.shown
        onTriggered: cell.shown = true
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(cell.primary.r, cell.primary.g, cell.primary.b, cell.selected ? 0.13 : cell.hovering ? 0.08 : 0)
        border.width: cell.selected ? 1 : 0
        border.color: Qt.rgba(cell.primary.r, cell.primary.g, cell.primary.b, 0.35)
    }

    // The emoji is a picture drawn on the image loader's thread (EmojiGlyphs), asked for when
    // the cell's entrance starts: neither the page's first frame nor the frames the cells
    // come in unpack a colour glyph on the main thread, and each glyph comes in with its fade.
    Image {
        id: glyph
        objectName: "emojiGlyph"
        anchors.centerIn: parent
        source: cell.shown ? EmojiGlyphs.source(cell.emoji, 19) : ""
        asynchronous: true
        smooth: true
        height: EmojiGlyphs.lineHeight(19)
        width: implicitHeight > 0 ? height * implicitWidth / implicitHeight : 0
        scale: cell.pressed ? 0.78 : cell.hovering ? 1.22 : 1
        Behavior on scale {
            NumberAnimation {
                duration: cell.pressed ? EmojiMotion.pressMs : EmojiMotion.hoverMs
                easing: cell.pressed ? EmojiMotion.pressEasing : EmojiMotion.hoverEasing
            }
        }
    }

    Symbol {
        visible: cell.favorite
        anchors.top: parent.top; anchors.right: parent.right
        anchors.margins: 3
        name: cell.favorite ? "star.fill" : ""; size: 6; color: "#FFCC00"
    }

    // The launch: a copy rises 34 points, swells to 1.5 and settles to 0.9, tilts 14° by the
    // index's parity and fades over its last 0.35 s. Each pick restarts it. Made at the
    // cell's first pick, so a grid of cells never picked builds none.
    Loader {
        id: launchLoader
        anchors.centerIn: parent
        active: cell.launches > 0
        sourceComponent: Image {
            id: launch
            // The cell's own picture, already drawn.
            source: glyph.source
            asynchronous: true
            smooth: true
            width: glyph.width
            height: glyph.height
            opacity: 0
            visible: opacity > 0
            transform: Translate { id: rise; y: 0 }
            function play() {
                launchAnimation.stop()
                rise.y = 0
                launch.rotation = 0
                launchAnimation.start()
            }
            ParallelAnimation {
                id: launchAnimation
                NumberAnimation { target: rise; property: "y"; from: 0; to: -34; duration: 560; easing.type: Easing.InOutCubic }
                SequentialAnimation {
                    PropertyAction { target: launch; property: "scale"; value: 1 }
                    NumberAnimation { target: launch; property: "scale"; to: 1.5; duration: 200; easing.type: Easing.OutCubic }
                    NumberAnimation { target: launch; property: "scale"; to: 0.9; duration: 350; easing.type: Easing.InOutCubic }
                }
                NumberAnimation { target: launch; property: "rotation"; from: 0; to: cell.index % 2 === 0 ? 14 : -14; duration: 560; easing.type: Easing.InOutCubic }
                SequentialAnimation {
                    PropertyAction { target: launch; property: "opacity"; value: 1 }
                    PauseAnimation { duration: 210 }
                    NumberAnimation { target: launch; property: "opacity"; to: 0; duration: 350; easing.type: Easing.InOutCubic }
                }
            }
        }
        onLoaded: item.play()
    }
    onLaunchesChanged: if (launchLoader.item) launchLoader.item.play()

    MouseArea {
        id: area
        objectName: "emojiCellArea"
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onContainsMouseChanged: {
            cell.hovering = containsMouse
            cell.hoverChanged(containsMouse)
        }
        onPressed: (mouse) => {
            if (mouse.button === Qt.RightButton) {
                cell.menuRequested()
                return
            }
            cell.pressed = true
        }
        onReleased: (mouse) => {
            if (mouse.button !== Qt.LeftButton || !cell.pressed)
                return
            cell.pressed = false
            cell.launches += 1
            cell.picked()
        }
        onCanceled: cell.pressed = false
    }

    // Made only while the pointer is on the cell; loaded by name, so that the cell loads no
    // control style before a tooltip is wanted.
    Loader {
        active: area.containsMouse && cell.tooltip.length > 0
        asynchronous: true
        source: "EmojiTooltip.qml"
        onLoaded: {
            item.text = Qt.binding(() => cell.tooltip)
            item.visible = true
        }
    }
}
