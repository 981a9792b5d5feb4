import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Timers

// One timer's card: the kind's tile, the title and the status line, the remove button (an
// idle countdown, on hover) and the round start or stop button; below them, while the timer
// is not idle, the live panel, and the outline turns into the progress ring. Right click
// opens the kind's menu. Texts, menu and actions come from TimerCardState.
Item {
    id: card

    property string cardTimerId
    property bool darkMode: true
    property real radius: 14
    readonly property alias state: cardState
    readonly property color accent: cardState.accent
    readonly property bool hovering: hover.hovered

    implicitHeight: content.implicitHeight + 16
    height: implicitHeight
    transformOrigin: Item.Top

    TimerCardState {
        id: cardState
        timerId: card.cardTimerId
        dark: card.darkMode
        onRanOut: shake.restart()
    }

    // A countdown that runs out shakes its card once.
    transform: Translate { id: shakeShift; x: 0 }
    SequentialAnimation {
        id: shake
        NumberAnimation { target: shakeShift; property: "x"; from: 0; to: -6; duration: 70; easing.type: Easing.InOutCubic }
        NumberAnimation { target: shakeShift; property: "x"; to: 6; duration: 90; easing.type: Easing.InOutCubic }
        NumberAnimation { target: shakeShift; property: "x"; to: -4; duration: 80; easing.type: Easing.InOutCubic }
        NumberAnimation { target: shakeShift; property: "x"; to: 3; duration: 80; easing.type: Easing.InOutCubic }
        NumberAnimation { target: shakeShift; property: "x"; to: 0; duration: 250; easing: Spring.easingForBounce(0.5, 0) }
    }

    containmentMask: RoundedHitShape { width: card.width; height: card.height; radius: card.radius }

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, card.hovering ? 0.17 : 0.12)
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    Column {
        id: content
        x: 8
        y: 8
        width: card.width - 16
        spacing: 8

        RowLayout {
            id: header
            width: parent.width
            spacing: 9

            // The kind's tile.
            Rectangle {
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                radius: 9
                color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.18)
                Symbol {
                    id: glyph
                    anchors.centerIn: parent
                    name: cardState.symbol
                    size: 13
                    color: card.accent
                }
                // A bounce when the pomodoro's phase or today's glasses change.
                property string phase: cardState.phase
                property int glasses: cardState.glassesToday
                onPhaseChanged: bounce.restart()
                onGlassesChanged: bounce.restart()
                SequentialAnimation {
                    id: bounce
                    NumberAnimation { target: glyph; property: "scale"; to: 1.25; duration: 140; easing.type: Easing.OutQuad }
                    NumberAnimation { target: glyph; property: "scale"; to: 1; duration: 260; easing.type: Easing.OutBack }
                }
            }

            Column {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 1
                Text {
                    objectName: "cardTitle"
                    width: parent.width
                    text: cardState.title
                    textFormat: Text.PlainText
                    color: card.accent
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                // Changes crossfade, with the spring of the list's status changes.
                TMStatusLine {
                    objectName: "statusLine"
                    width: parent.width
                    text: cardState.statusLine
                    color: PanelPalette.faded(PanelPalette.primary, 0.55)
                    font.family: "Geist"; font.pixelSize: 10
                }
            }

            // Remove: an idle countdown, while the pointer is over the card.
            Button {
                id: removeButton
                objectName: "removeButton"
                readonly property bool wanted: card.hovering && cardState.removable
                Layout.preferredWidth: wanted || opacity > 0.01 ? 24 : 0
                Layout.preferredHeight: 24
                visible: opacity > 0.01
                opacity: wanted ? 1 : 0
                scale: wanted ? (pressed ? 0.92 : 1) : 0.6
                Behavior on opacity { NumberAnimation { duration: 150 } }
                Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.22, 0.55); easing: Spring.easing(0.22, 0.55) } }
                padding: 0
                focusPolicy: Qt.NoFocus
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.text: "Remove"
                Accessible.name: "Remove"
                background: Rectangle { radius: 12; color: PanelPalette.faded(PanelPalette.primary, 0.08) }
                contentItem: Item {
                    Symbol { anchors.centerIn: parent; name: "trash"; size: 10; color: PanelPalette.faded(PanelPalette.primary, 0.6) }
                }
                onClicked: cardState.removeTimer()
            }

            TMRoundButton {
                objectName: "roundButton"
                symbol: cardState.roundSymbol
                accent: card.accent
                ToolTip.visible: hovered
                ToolTip.text: cardState.roundTooltip
                Accessible.name: cardState.roundAccessibleName
                onClicked: cardState.pressRound()
            }
        }

        Loader {
            id: live
            width: parent.width
            active: !cardState.idle && cardState.exists
            visible: active
            sourceComponent: TMLivePanel {
                width: live.width
                timerId: card.cardTimerId
                darkMode: card.darkMode
            }
            // Enters from 8 points above while fading in.
            onLoaded: if (!entered.running) entered.restart()
            ParallelAnimation {
                id: entered
                NumberAnimation { target: live; property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.OutQuad }
                NumberAnimation { target: liveShift; property: "y"; from: -8; to: 0; duration: 300; easing.type: Easing.OutQuad }
            }
            transform: Translate { id: liveShift }
        }
    }

    TMProgressBorder {
        anchors.fill: parent
        visible: opacity > 0.01
        opacity: cardState.idle ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 200 } }
        timerId: card.cardTimerId
        accent: card.accent
        cornerRadius: card.radius
        lineWidth: 2.5
    }

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: card.openMenu()
    }

    // The kind's menu, made afresh from the entries the state gives when it opens.
    function openMenu() {
        const m = menuMaker.createObject(card)
        fillMenu(m, cardState.menu)
        m.popup()
    }
    function fillMenu(target, entries) {
        for (const e of entries) {
            if (e.type === "divider") {
                target.addItem(separatorMaker.createObject(target))
            } else if (e.type === "submenu") {
                const sub = menuMaker.createObject(target, { title: e.title })
                fillMenu(sub, e.children)
                target.addMenu(sub)
            } else {
                target.addItem(itemMaker.createObject(target, {
                    text: e.title, enabled: e.enabled, checkable: e.checked, checked: e.checked,
                    timerAction: e.action, seconds: e.seconds, destructive: e.destructive
                }))
            }
        }
    }
    Component {
        id: menuMaker
        Menu { onClosed: if (parent === card) destroy(2000) }
    }
    Component {
        id: itemMaker
        MenuItem {
            id: entry
            property string timerAction
            property real seconds
            property bool destructive
            contentItem: Text {
                leftPadding: entry.checkable && entry.indicator ? entry.indicator.width + entry.spacing : 0
                text: entry.text
                textFormat: Text.PlainText
                color: entry.destructive ? "#ff453a" : entry.palette.text
                opacity: entry.enabled ? 1 : 0.4
                verticalAlignment: Text.AlignVCenter
            }
            onTriggered: cardState.trigger(timerAction, seconds)
        }
    }
    Component { id: separatorMaker; MenuSeparator {} }
}
