import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Shelf

// The square share tile: the chosen share target's picture and name; drops are shared at
// once through it, a click picks files to share. FileShareModel holds the rules and reports
// the tile's frame in the notch-wide drop space.
Item {
    id: shareTile

    property var vm: null
    property bool darkMode: true

    readonly property bool lit: sm.highlighted
    readonly property color blue: "#0a84ff"

    implicitWidth: 130
    implicitHeight: 130

    FileShareModel {
        id: sm
        vm: shareTile.vm
        tile: shareTile
    }

    // The face: a dark gradient, a blue wash when lit, the dashed outline and a shadow.
    Rectangle {
        id: shadow
        anchors.fill: face
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.35)
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(0.04, 0.52, 1, shareTile.lit ? 0.12 : 0)
        Behavior on color { ColorAnimation { duration: 200 } }
        Rectangle {
            anchors.fill: parent
            radius: 12
            gradient: Gradient {
                orientation: Gradient.Vertical
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.35) }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.2) }
            }
        }
    }
    DashedFrame {
        anchors.fill: parent
        radius: 12
        lineWidth: 3
        strokeColor: shareTile.lit ? Qt.rgba(0.04, 0.52, 1, 0.9) : Qt.rgba(1, 1, 1, 0.1)
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 36
        spacing: 5

        Rectangle {
            width: 55
            height: 55
            radius: 27.5
            anchors.horizontalCenter: parent.horizontalCenter
            color: Qt.rgba(1, 1, 1, shareTile.lit ? 0.11 : 0.09)

            Item {
                width: 34
                height: 34
                anchors.centerIn: parent
                scale: shareTile.lit ? 1.06 : 1.0
                Behavior on scale { SpringAnimation { spring: 4; damping: 0.35 } }
                ShelfPicture {
                    anchors.fill: parent
                    visible: sm.hasProviderImage
                    radius: 0
                    image: sm.providerImage
                }
                Symbol {
                    anchors.fill: parent
                    visible: !sm.hasProviderImage
                    name: "square.and.arrow.up"
                    size: 34
                    color: shareTile.lit ? shareTile.blue : "gray"
                }
            }
        }
        Text {
            width: parent.width
            text: sm.providerTitle
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Qt.rgba(1, 1, 1, 0.8)
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: sm.click()
    }
    ShelfDropArea {
        anchors.fill: parent
        share: sm
    }

    // Busy: a dark veil with a spinning ring.
    Rectangle {
        anchors.fill: parent
        radius: 12
        visible: sm.busy
        color: Qt.rgba(0, 0, 0, 0.3)
        Rectangle {
            id: ring
            width: 22
            height: 22
            radius: 11
            anchors.centerIn: parent
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(1, 1, 1, 0.8)
            RotationAnimation on rotation { running: sm.busy; loops: Animation.Infinite; from: 0; to: 360; duration: 900 }
        }
    }
}
