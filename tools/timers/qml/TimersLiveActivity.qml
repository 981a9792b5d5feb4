import QtQuick
import QtQuick.Controls
import Tindral.Shell
import Tindral.Platform
import Tindral.Timers

// The closed notch's timers activity: the kind's tile and the title on the left wing, the
// time and a small bar on the right, one live timer at a time (the clock picks which). What
// it shows comes from TimersLiveActivityState; this file lays out and draws.
Item {
    id: root

    // The closed notch's sizes (ClosedNotchModel), handed in by the notch.
    property QtObject notch: null
    readonly property real duvivWidth: notch ? notch.activityBlockWidth : 0
    readonly property real sideWidth: notch ? notch.timersSideWidth : 140
    readonly property real activityHeight: notch ? notch.activityHeight : 0
    readonly property real tileSize: Math.max(0, activityHeight - 14)
    readonly property color primary: live.dark ? "white" : "black"

    TimersLiveActivityState {
        id: live
        active: root.visible
        turn: root.notch ? root.notch.timersTurn : 4.0
        onItemIdChanged: push.restart()
    }

    implicitWidth: duvivWidth + 2 * sideWidth
    implicitHeight: activityHeight
    clip: true

    Accessible.role: Accessible.StaticText
    Accessible.name: live.accessibleName
    ToolTip.visible: hover.hovered && live.title.length > 0
    ToolTip.text: live.title
    HoverHandler { id: hover }

    // The new item slides up from below.
    ParallelAnimation {
        id: push
        NumberAnimation { target: shift; property: "y"; from: root.activityHeight; to: 0; duration: 450; easing.type: Easing.OutCubic }
        NumberAnimation { targets: [left, right]; property: "opacity"; from: 0; to: 1; duration: 300 }
    }
    Translate { id: shift; y: 0 }

    Row {
        id: left
        x: 10
        width: root.sideWidth - 10
        height: root.activityHeight
        spacing: 8
        transform: shift

        Item {
            id: tile
            anchors.verticalCenter: parent.verticalCenter
            width: root.tileSize
            height: root.tileSize
            Rectangle {
                anchors.fill: parent
                radius: root.tileSize * 0.3
                color: Qt.rgba(live.accent.r, live.accent.g, live.accent.b, 0.22)
            }
            Symbol {
                id: glyph
                anchors.centerIn: parent
                name: live.symbol
                size: root.tileSize * 0.5
                color: live.accent
                // A finished timer's bell bounces every 2 s.
                property int bounce: live.bounce
                onBounceChanged: if (live.finished) bounceAnimation.restart()
                SequentialAnimation {
                    id: bounceAnimation
                    NumberAnimation { target: glyph; property: "scale"; to: 1.25; duration: 140; easing.type: Easing.OutQuad }
                    NumberAnimation { target: glyph; property: "scale"; to: 1; duration: 260; easing.type: Easing.OutBack }
                }
            }
            Rectangle {
                visible: live.count >= 2
                x: parent.width - width / 2 + 4
                y: -3 - height / 2 + 3
                width: Math.max(11, badgeText.implicitWidth + 6)
                height: 11
                radius: 5.5
                color: root.primary
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: live.count
                    color: live.dark ? "black" : "white"
                    font.pixelSize: 7
                    font.weight: Font.Black
                }
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - tile.width - parent.spacing - 4
            text: live.title
            textFormat: Text.PlainText
            color: root.primary
            font.pixelSize: 12
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    Rectangle {
        x: root.sideWidth
        width: root.duvivWidth
        height: root.activityHeight
        color: "black"
    }
    Column {
        id: right
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        transform: shift
        Text {
            anchors.right: parent.right
            text: live.time
            textFormat: Text.PlainText
            color: live.readoutInAccent ? live.accent : root.primary
            font.pixelSize: 15
            font.weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
        }
        Item {
            anchors.right: parent.right
            width: 40
            height: 3
            Rectangle {
                anchors.fill: parent
                radius: 1.5
                color: Qt.rgba(live.accent.r, live.accent.g, live.accent.b, 0.22)
            }
            Rectangle {
                height: 3
                radius: 1.5
                width: 40 * Math.max(0, Math.min(1, live.progress))
                color: live.accent
                Behavior on width { NumberAnimation { duration: 500 } }
            }
        }
    }
}
