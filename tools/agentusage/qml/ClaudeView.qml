import QtQuick
import Tindral.Shell
import Tindral.AgentUsage

// The coding-agent usage page: the folder's state and today's totals.
Item {
    id: page

    property bool appeared: false
    property bool copied: false
    property real bodyHeight: 252
    property bool darkMode: true

    implicitWidth: 620
    implicitHeight: page.bodyHeight

    ClaudePageModel { id: pm }
    Component.onCompleted: { pm.appear(); page.appeared = true }
    Component.onDestruction: pm.disappear()

    Column {
        anchors.centerIn: parent
        spacing: 8
        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "sparkle"
            size: 22
            color: Qt.rgba(0.851, 0.467, 0.341, 1)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: pm.statusText
            textFormat: Text.PlainText
            font.family: "Geist"
            font.pixelSize: 13
            font.weight: Font.Medium
            color: "white"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: pm.todayText.length > 0
            text: pm.todayText
            textFormat: Text.PlainText
            font.family: "Geist Tabular"
            font.pixelSize: 11
            color: "#a0a0a0"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: pm.accessName === "needsFolder"
            text: "Choose Folder…"
            font.family: "Geist"
            font.pixelSize: 11
            color: Qt.rgba(0.851, 0.467, 0.341, 1)
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: pm.chooseFolder() }
        }
    }
}
