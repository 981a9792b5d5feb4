import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Timers

// The header's count of running timers: a pulsing green dot while anything runs, then
// "Nothing running" or "3 running", on a capsule. The text comes from TimersPageState.
Rectangle {
    id: badge

    property int count: 0
    property string text: ""
    property bool darkMode: true

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 20
    width: implicitWidth
    height: 20
    radius: 10
    color: PanelPalette.tertiaryFill
    Behavior on implicitWidth { NumberAnimation { duration: Spring.durationMs(0.5, 0.85); easing: Spring.easing(0.5, 0.85) } }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5

        Item {
            id: dotSlot
            anchors.verticalCenter: parent.verticalCenter
            width: badge.count > 0 ? 5 : 0
            height: 5
            visible: width > 0 || dot.scale > 0.01
            Behavior on width { NumberAnimation { duration: Spring.durationMs(0.5, 0.85); easing: Spring.easing(0.5, 0.85) } }
            TMPulseDot {
                id: dot
                anchors.centerIn: parent
                darkMode: badge.darkMode
                pulsing: badge.count > 0
                scale: badge.count > 0 ? 1 : 0.00001
                opacity: badge.count > 0 ? 1 : 0
                Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.5, 0.85); easing: Spring.easing(0.5, 0.85) } }
                Behavior on opacity { NumberAnimation { duration: 200 } }
            }
        }
        // The count's digits roll as it changes, with the badge's spring.
        NumericText {
            objectName: "runningText"
            anchors.verticalCenter: parent.verticalCenter
            text: badge.text
            response: 0.5
            dampingFraction: 0.85
            color: badge.count === 0 ? "gray" : PanelPalette.primary
            font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
        }
    }
}
