import QtQuick
import Tindral.Ui
import Tindral.Analytics

// Placeholder blocks with a moving sheen while a report or a list is on its way.
Item {
    id: skeleton
    property bool rows: false
    property real phase: -1
    NumberAnimation on phase { from: -1; to: 1.5; duration: 1200; loops: Animation.Infinite }

    Column {
        anchors.fill: parent
        spacing: 6
        Repeater {
            model: skeleton.rows ? [30, 30, 30, 30, 30] : [70, 92, 84]
            AnalyticsCard {
                required property var modelData
                width: parent.width
                height: modelData
                clip: true
                Rectangle {
                    width: parent.width * 0.4
                    height: parent.height
                    x: skeleton.phase * parent.width
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 0.5; color: PanelPalette.faded(PanelPalette.primary, 0.05) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                }
            }
        }
    }
}
