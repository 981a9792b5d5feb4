import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell

// The small round button that mutes and unmutes the ambient sounds and the key clicks, in
// the header of every page that plays them (the sounds page, the file press, the unit
// converter). Every button shows the one switch, so muting on one page mutes everywhere.
//   SoundMuteButton { darkMode: page.darkMode }
Item {
    id: button

    property bool darkMode: true
    readonly property alias muted: state.muted

    SoundMuteButtonModel { id: state }

    implicitWidth: 20
    implicitHeight: 20

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        // The system's tertiary fill.
        color: button.darkMode ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.08)
    }

    Symbol {
        anchors.centerIn: parent
        name: state.symbol
        color: state.muted ? "#8e8e93" : (button.darkMode ? "white" : "black")
        size: 10
    }

    TapHandler {
        onTapped: state.toggle()
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: 800
    ToolTip.text: state.actionText

    Accessible.role: Accessible.Button
    Accessible.name: state.actionText
    Accessible.onPressAction: state.toggle()
}
