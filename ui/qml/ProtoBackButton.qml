import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// The round back button of the tool pages: to the home tab, the panel held open 2.5 s.
Rectangle {
    id: button

    property bool darkMode: true

    ProtoStyle { id: ps; darkMode: button.darkMode }

    width: 24
    height: 24
    radius: 12
    color: ps.tertiaryFill

    Accessible.role: Accessible.Button
    Accessible.name: "Back"

    Symbol {
        anchors.centerIn: parent
        name: "chevron.left"
        color: ps.primary
        size: 12
    }
    MouseArea {
        anchors.fill: parent
        onClicked: VessaViewCoordinator.showView("home", 2.5)
    }
}
