import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Tasks

// The small capsule that sends a task to one coding agent: only the agent's mark at rest;
// under the pointer it grows, tilts the mark and shows the name; after a click a green
// check and "Sent" for 1.1 s.
Item {
    id: button

    property string name: ""          // "Claude", "Codex", "Cursor"
    property string symbol: ""        // the agent's mark
    property color primary: "white"
    signal clicked()

    readonly property bool hovering: hover.hovered
    readonly property bool sent: state.sent

    AgentHandoffButtonState { id: state }

    implicitWidth: content.implicitWidth + 8
    implicitHeight: 20
    scale: (hovering ? 1.08 : 1) * (tap.pressed ? 0.85 : 1)
    Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.28, 0.7); easing: Spring.easing(0.28, 0.7) } }

    Accessible.role: Accessible.Button
    Accessible.name: "Send to " + name
    ToolTip.visible: hovering
    ToolTip.text: "Send to " + name
    ToolTip.delay: 600

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(button.primary.r, button.primary.g, button.primary.b, button.hovering ? 0.12 : 0)
    }

    Row {
        id: content
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Item {
            width: 12
            height: 12
            anchors.verticalCenter: parent.verticalCenter
            rotation: button.hovering && !button.sent ? -8 : 0
            Behavior on rotation { NumberAnimation { duration: 200 } }
            // The agent's mark.
            Symbol {
                anchors.fill: parent
                name: button.symbol
                color: button.primary
                size: 12
                opacity: button.sent ? 0 : 1
                scale: button.sent ? 0.4 : 1
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }
            Symbol {
                anchors.centerIn: parent
                name: "checkmark"
                color: "#30d158"
                size: 10
                opacity: button.sent ? 1 : 0
                scale: button.sent ? 1 : 0.4
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }
        }
        Text {
            visible: button.hovering
            anchors.verticalCenter: parent.verticalCenter
            text: button.sent ? "Sent" : button.name
            textFormat: Text.PlainText
            color: button.primary
            font.family: "Geist"
            font.weight: Font.Medium
            font.pixelSize: 9
        }
    }

    HoverHandler { id: hover }
    TapHandler {
        id: tap
        onTapped: {
            button.clicked()
            state.confirm()
        }
    }
}
