import QtQuick
import Tindral.Home

// The strip's floating tooltip: the hovered tool's title in a small capsule, 16 points above
// the item in the dock, 8 points right of it in the rail. Draws outside the strip, never
// takes the pointer, and fades in and out.
Item {
    id: tip

    property Item target: null
    property string title
    property bool rail: false
    property bool darkMode: true
    readonly property bool shown: target !== null && title.length > 0

    ProtoStyle { id: ps; darkMode: tip.darkMode }

    z: 10
    enabled: false
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    readonly property rect anchorRect: target ? target.mapToItem(tip.parent, 0, 0, target.width, target.height)
                                              : Qt.rect(0, 0, 0, 0)
    x: rail ? anchorRect.x + anchorRect.width + 8 : anchorRect.x + anchorRect.width / 2 - width / 2
    y: rail ? anchorRect.y + anchorRect.height / 2 - height / 2 : anchorRect.y - 16 - height / 2
    width: label.implicitWidth + 16
    height: label.implicitHeight + 8
    Behavior on x { enabled: tip.shown; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    Behavior on y { enabled: tip.shown; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: tip.darkMode ? Qt.rgba(0.17, 0.17, 0.18, 0.96) : Qt.rgba(0.97, 0.97, 0.97, 0.96)
        border.width: 0.5
        border.color: ps.withOpacity(ps.primary, 0.12)
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: tip.title
        textFormat: Text.PlainText
        font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10
        color: ps.primary
    }
}
