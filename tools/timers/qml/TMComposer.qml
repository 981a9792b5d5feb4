import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Timers

// Stand-in for the new-countdown composer until it lands.
Rectangle {
    id: composer
    property bool darkMode: true
    signal start(real seconds, string title)
    implicitHeight: 240
    radius: 14
    color: Qt.rgba(0.5, 0.5, 0.5, 0.12)
}
