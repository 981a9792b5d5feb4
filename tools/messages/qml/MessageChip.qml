import QtQuick
import Tindral.Shell

// A capsule choice: an effect chip, a speed button or a quick or recent text chip.
//   kind: "effect" | "speed" | "text"
Item {
    id: chip

    property string kind: "effect"
    property string title: ""
    property string symbol: ""
    property bool selected: false
    property bool recent: false
    property bool darkMode: true
    property string help: ""
    readonly property bool hovering: hover.hovered
    readonly property color primary: darkMode ? "white" : "black"
    readonly property color blue: "#0a84ff"
    readonly property color indigo: "#5e5ce6"
    readonly property bool showsTitle: kind !== "speed" || selected
    readonly property color contentColor: {
        if (kind === "text")
            return selected ? blue : Qt.rgba(primary.r, primary.g, primary.b, 0.75)
        if (selected)
            return "white"
        const a = kind === "effect" ? (hovering ? 0.95 : 0.7) : (hovering ? 0.9 : 0.55)
        return Qt.rgba(primary.r, primary.g, primary.b, a)
    }
    signal clicked()
    signal removed()

    implicitHeight: kind === "effect" ? 26 : 22
    implicitWidth: content.implicitWidth + 2 * (kind === "speed" && !selected ? 7 : 9)
    scale: kind === "text" && hovering ? 1.03 : (press.pressed && kind !== "text" ? 0.97 : 1)
    opacity: press.pressed && kind !== "text" ? 0.85 : 1
    transform: Translate { y: chip.kind === "effect" && chip.hovering && !chip.selected ? -1 : 0 }
    Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: {
            if (chip.kind === "effect")
                return chip.selected ? chip.blue : Qt.rgba(chip.primary.r, chip.primary.g, chip.primary.b, chip.hovering ? 0.09 : 0.05)
            if (chip.kind === "speed")
                return chip.selected ? chip.indigo : "transparent"
            return chip.selected ? Qt.rgba(0.04, 0.52, 1, 0.15) : Qt.rgba(chip.primary.r, chip.primary.g, chip.primary.b, chip.hovering ? 0.09 : 0.05)
        }
        border.width: chip.kind === "text" && chip.selected ? 0.75 : 0
        border.color: Qt.rgba(0.04, 0.52, 1, 0.5)
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4
        Symbol {
            visible: chip.kind !== "text" || chip.recent
            anchors.verticalCenter: parent.verticalCenter
            name: chip.kind === "text" ? "clock.arrow.circlepath" : chip.symbol
            color: chip.contentColor
            size: chip.kind === "text" ? 8 : 10
            opacity: chip.kind === "text" ? 0.55 : 1
        }
        Text {
            visible: chip.showsTitle
            anchors.verticalCenter: parent.verticalCenter
            text: chip.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: chip.contentColor
            font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10
        }
        Item {
            visible: chip.kind === "text" && chip.recent && chip.hovering
            width: 12; height: 12
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: Qt.rgba(chip.primary.r, chip.primary.g, chip.primary.b, 0.12)
            }
            Symbol { anchors.centerIn: parent; name: "xmark"; size: 6; color: chip.contentColor }
            HoverHandler { id: removeHover }
            TapHandler { onTapped: chip.removed() }
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { id: press; onTapped: if (!removeHover.hovered) chip.clicked() }
}
