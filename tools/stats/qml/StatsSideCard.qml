import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// A detail card: a header with a symbol, the title and an arrow that slides in on hover,
// over the card's content; a click opens the desktop's tool for it.
HomeTileButtonStyle {
    id: side

    property string symbolName
    property string title
    property color tint: "#8e8e93"
    property bool pulsing: false
    property string help
    default property alias content: body.data

    ToolTip.visible: hovered && help !== ""
    ToolTip.delay: 600
    ToolTip.text: help
    Accessible.name: title

    contentItem: HomeSurface {
        cornerRadius: 12
        padding: 8
        implicitHeight: 56
        Column {
            width: side.width - 16
            spacing: 3
            Row {
                width: parent.width
                spacing: 4
                Symbol {
                    id: symbol
                    anchors.verticalCenter: parent.verticalCenter
                    name: side.symbolName; size: 9; color: side.tint
                    SequentialAnimation on opacity {
                        running: side.pulsing && side.visible
                        loops: Animation.Infinite
                        onRunningChanged: if (!running) symbol.opacity = 1
                        NumberAnimation { to: 0.35; duration: 500; easing.type: Easing.InOutQuad }
                        NumberAnimation { to: 1; duration: 500; easing.type: Easing.InOutQuad }
                    }
                }
                Text {
                    id: titleText
                    text: side.title
                    textFormat: Text.PlainText
                    color: "#8e8e93"
                    font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                }
                Item { width: parent.width - symbol.width - titleText.width - arrow.width - 12; height: 1 }
                Symbol {
                    id: arrow
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow.up.right"; size: 8; color: "#8e8e93"
                    opacity: side.hovered ? 1 : 0
                    transform: Translate {
                        x: side.hovered ? 0 : -4; y: side.hovered ? 0 : 4
                        Behavior on x { NumberAnimation { duration: Spring.durationMs(0.3, 0.75); easing: Spring.easing(0.3, 0.75) } }
                        Behavior on y { NumberAnimation { duration: Spring.durationMs(0.3, 0.75); easing: Spring.easing(0.3, 0.75) } }
                    }
                    Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.3, 0.75); easing: Spring.easing(0.3, 0.75) } }
                }
            }
            Item {
                id: body
                width: parent.width
                implicitHeight: childrenRect.height
                height: implicitHeight
            }
        }
    }
}
