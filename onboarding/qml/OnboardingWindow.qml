import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Shell
import Tindral.Onboarding

// The onboarding window. Its steps arrive with the onboarding flow; for now it greets and
// lets the user finish or open the settings.
Window {
    width: 400
    height: 600
    visible: false
    title: "Onboarding"
    color: "#111111"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Welcome to Tindral"
            color: "white"
            font.pixelSize: 22
            font.bold: true
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            objectName: "stepLabel"
            text: onboarding.step
            color: "#aaaaaa"
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            text: "Open Settings"
            onClicked: onboarding.openSettings()
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            text: "Finish"
            onClicked: onboarding.finish()
        }
    }
}
