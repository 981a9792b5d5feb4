import QtQuick
import QtQuick.Controls
import QtQml.Models
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Messages

// The Message page: write a short text, pick its effect, speed and duration, watch it on the
// dot-matrix preview and send it to the closed notch. State and rules live in
// MessageComposerModel (over the message store); this file lays out and draws.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    property bool appeared: false
    property real bodyHeight: 252
    // Its height is the header's and the body's, whatever the body shows: the panel is fitted
    // to this page itself, never to a second copy built to be measured.
    readonly property bool measuresInPlace: true
    property MessageComposerModel model: ownModel

    readonly property color primary: darkMode ? "white" : "black"
    readonly property color blue: "#0a84ff"
    readonly property color green: "#30d158"
    readonly property color red: "#ff453a"
    readonly property color orange: "#ff9f0a"

    implicitWidth: 568
    implicitHeight: column.implicitHeight + 6

    MessageComposerModel {
        id: ownModel
        vm: page.vm
        offScreen: page.isDuvivMeasuring
        onFocusRequested: field.forceActiveFocus()
    }

    Component.onCompleted: {
        if (isDuvivMeasuring)
            return
        appeared = true
        page.model.appear()
    }
    Component.onDestruction: if (!isDuvivMeasuring) page.model.disappear()

    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    Column {
        id: column
        x: 4
        width: parent.width - 8
        spacing: 8

        ProtoHeader {
            id: header
            width: parent.width
            view: "message"
            darkMode: page.darkMode
            trailing: Component {
                Rectangle {
                    objectName: "messageStatusPill"
                    implicitWidth: pillRow.implicitWidth + (page.model.hasLive ? 11 : 16)
                    implicitHeight: 20
                    radius: 10
                    color: page.tint(page.primary, 0.1)
                    Row {
                        id: pillRow
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        MessageLiveDot {
                            visible: page.model.hasLive
                            anchors.verticalCenter: parent.verticalCenter
                            size: 5
                        }
                        Rectangle {
                            visible: !page.model.hasLive
                            anchors.verticalCenter: parent.verticalCenter
                            width: 5; height: 5; radius: 2.5
                            color: Qt.rgba(0.5, 0.5, 0.5, 0.6)
                        }
                        Text {
                            objectName: "messageStatusText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.model.liveStatus
                            textFormat: Text.PlainText
                            color: page.tint(page.primary, page.model.hasLive ? 0.85 : 0.6)
                            font.family: "Geist Tabular"; font.weight: Font.Medium; font.pixelSize: 9
                        }
                        Item {
                            objectName: "messageStopButton"
                            visible: page.model.hasLive
                            width: 14; height: 14
                            anchors.verticalCenter: parent.verticalCenter
                            Rectangle { anchors.fill: parent; radius: 7; color: page.tint(page.primary, 0.1) }
                            Symbol { anchors.centerIn: parent; name: "xmark"; size: 7; color: page.tint(page.primary, 0.85) }
                            TapHandler { onTapped: page.model.stop() }
                            HoverHandler { id: stopHover }
                            // A hidden item's hover handler keeps reporting the pointer: the
                            // tip goes with the button once the banner is down.
                            ToolTip.visible: stopHover.hovered && page.model.hasLive
                            ToolTip.text: "Take the banner down"
                        }
                    }
                }
            }
        }

        Column {
            id: body
            width: parent.width
            height: page.bodyHeight
            spacing: 8
            opacity: page.appeared ? 1 : 0
            transform: Translate {
                y: page.appeared ? 0 : 10
                Behavior on y { enabled: !page.isDuvivMeasuring; NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }
            }
            Behavior on opacity { enabled: !page.isDuvivMeasuring; NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }

            // ---- preview card ----
            Rectangle {
                id: card
                objectName: "messagePreviewCard"
                width: parent.width
                height: 76
                radius: 14
                color: "black"
                scale: page.appeared ? 1 : 0.97
                Behavior on scale { enabled: !page.isDuvivMeasuring; NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }

                Repeater {
                    // The display restarts when the effect or the speed changes, not as one types.
                    model: [page.model.previewEffect + page.model.speed]
                    delegate: DotMatrixItem {
                        objectName: "messagePreview"
                        x: 6; y: 8
                        width: card.width - 12
                        height: card.height - 16
                        text: page.model.previewText
                        effect: page.model.previewEffect
                        speed: page.model.speed
                        pitch: 4
                        glow: true
                        darkMode: true
                        running: !page.isDuvivMeasuring
                        opacity: page.model.trimmedEmpty ? 0.35 : 1
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: "transparent"
                    border.width: 0.75
                    border.color: Qt.rgba(1, 1, 1, 0.12)
                }
                Rectangle {
                    width: parent.width; height: 26; radius: 14
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.07) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                }
                Row {
                    x: 9; y: 6
                    spacing: 4
                    Text {
                        objectName: "messagePreviewTag"
                        text: page.model.upToDate ? "ON DUVIV" : "PREVIEW"
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.4)
                        font.family: "monospace"; font.bold: true; font.pixelSize: 7; font.letterSpacing: 1
                    }
                    MessageLiveDot { visible: page.model.upToDate; size: 4; anchors.verticalCenter: parent.verticalCenter }
                }
            }

            // ---- input row ----
            Rectangle {
                id: inputRow
                objectName: "messageInputRow"
                width: parent.width
                height: 30
                radius: 10
                color: page.tint(page.primary, field.activeFocus ? 0.07 : 0.045)
                border.width: 0.5
                border.color: field.activeFocus ? page.tint(page.blue, 0.55) : page.tint(page.primary, 0.06)
                property real shake: page.model.shakeCount
                Behavior on shake { NumberAnimation { duration: 350 } }
                transform: Translate { x: 5 * Math.sin(inputRow.shake * Math.PI * 4) }

                Row {
                    x: 9
                    width: parent.width - 18
                    height: parent.height
                    spacing: 7
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "text.bubble"
                        size: 11
                        color: field.activeFocus ? page.blue : "gray"
                    }
                    TextField {
                        id: field
                        objectName: "messageField"
                        height: parent.height
                        verticalAlignment: TextInput.AlignVCenter
                        width: parent.width - 11 - 15 - (emojiButton.visible ? 14 + 7 : 0) - 3 * 7
                        placeholderText: "Write a message for the notch…"
                        placeholderTextColor: page.tint(page.primary, 0.35)
                        color: page.primary
                        background: null
                        padding: 0
                        font.family: "Geist"; font.pixelSize: 11
                        selectByMouse: true
                        // The field shows what the store keeps (it cuts a long text).
                        Component.onCompleted: text = page.model.draft
                        onTextEdited: page.model.draft = text
                        Connections {
                            target: page.model
                            function onStoreChanged() {
                                if (field.text !== page.model.draft)
                                    field.text = page.model.draft
                            }
                        }
                        onActiveFocusChanged: if (activeFocus) page.model.fieldFocused()
                        Keys.onReturnPressed: page.model.submit()
                        Keys.onEnterPressed: page.model.submit()
                        Keys.onEscapePressed: (event) => { event.accepted = page.model.escape() }
                    }
                    Symbol {
                        id: emojiButton
                        visible: page.model.characterViewerAvailable
                        anchors.verticalCenter: parent.verticalCenter
                        name: "face.smiling"
                        size: 12
                        color: "gray"
                        TapHandler { onTapped: page.model.openCharacterViewer() }
                        HoverHandler { id: emojiHover }
                        ToolTip.visible: emojiHover.hovered
                        ToolTip.text: "Insert emoji"
                    }
                    MessageCounter {
                        objectName: "messageCounter"
                        anchors.verticalCenter: parent.verticalCenter
                        count: page.model.characterCount
                        limit: page.model.characterLimit
                        darkMode: page.darkMode
                        HoverHandler { id: counterHover }
                        ToolTip.visible: counterHover.hovered
                        ToolTip.text: page.model.counterHelp
                    }
                }
            }

            // ---- effect row ----
            Row {
                width: parent.width
                spacing: 4
                Repeater {
                    model: page.model.effects
                    delegate: MessageChip {
                        required property var modelData
                        kind: "effect"
                        width: (body.width - 5 * 4) / 6
                        title: modelData.title
                        symbol: modelData.symbol
                        selected: page.model.effect === modelData.effect
                        darkMode: page.darkMode
                        onClicked: page.model.chooseEffect(modelData.effect)
                    }
                }
            }

            // ---- controls row ----
            Item {
                width: parent.width
                height: 28
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: speedRow.implicitWidth + 4
                        height: speedRow.implicitHeight + 4
                        radius: height / 2
                        color: page.tint(page.primary, 0.05)
                        Row {
                            id: speedRow
                            x: 2; y: 2
                            spacing: 2
                            Repeater {
                                model: page.model.speeds
                                delegate: MessageChip {
                                    required property var modelData
                                    kind: "speed"
                                    title: modelData.title
                                    symbol: modelData.symbol
                                    selected: page.model.speed === modelData.speed
                                    darkMode: page.darkMode
                                    onClicked: page.model.speed = modelData.speed
                                }
                            }
                        }
                    }
                    Rectangle {
                        id: durationButton
                        objectName: "messageDuration"
                        anchors.verticalCenter: parent.verticalCenter
                        width: durationRow.implicitWidth + 18
                        height: 26
                        radius: 13
                        color: page.tint(page.primary, 0.05)
                        Row {
                            id: durationRow
                            anchors.centerIn: parent
                            spacing: 4
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: page.model.duration === 0 ? "infinity" : "timer"
                                size: 10
                                color: page.tint(page.primary, 0.85)
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.model.durationLabel
                                textFormat: Text.PlainText
                                color: page.tint(page.primary, 0.85)
                                font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10
                            }
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "chevron.down"
                                size: 7
                                color: page.tint(page.primary, 0.5)
                            }
                        }
                        TapHandler { onTapped: durationMenu.popup(durationButton, 0, durationButton.height + 4) }
                        HoverHandler { id: durationHover }
                        ToolTip.visible: durationHover.hovered && !durationMenu.visible
                        ToolTip.delay: 600
                        ToolTip.text: "How long the banner stays up"
                        Menu {
                            id: durationMenu
                            Instantiator {
                                model: page.model.durations
                                delegate: MenuItem {
                                    required property var modelData
                                    text: page.model.durationText(modelData)
                                    checkable: true
                                    checked: page.model.duration === modelData
                                    onTriggered: page.model.duration = modelData
                                }
                                onObjectAdded: (index, object) => durationMenu.insertItem(index, object)
                                onObjectRemoved: (index, object) => durationMenu.removeItem(object)
                            }
                        }
                    }
                }
                Rectangle {
                    id: sendButton
                    objectName: "messageSendButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: sendRow.implicitWidth + 26
                    height: 28
                    radius: 14
                    readonly property color fill: page.model.sendColor === "green" ? page.green
                                                 : page.model.sendColor === "red" ? page.red : page.blue
                    color: Qt.rgba(fill.r, fill.g, fill.b, page.model.trimmedEmpty ? 0.35 : 1)
                    scale: sendTap.pressed ? 0.97 : 1
                    Behavior on color { ColorAnimation { duration: 200 } }
                    Row {
                        id: sendRow
                        anchors.centerIn: parent
                        spacing: 6
                        Symbol { anchors.verticalCenter: parent.verticalCenter; name: page.model.sendSymbol; size: 10; color: "white" }
                        Text {
                            objectName: "messageSendTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.model.sendTitle
                            textFormat: Text.PlainText
                            color: "white"
                            font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 11
                        }
                        Symbol {
                            visible: page.model.sendShowsReturn
                            anchors.verticalCenter: parent.verticalCenter
                            name: "return"; size: 8; color: "white"; opacity: 0.5
                        }
                    }
                    // A press puts the help away until the pointer leaves: after Stop the
                    // button reads "Show on notch", and the help of what it was stays gone.
                    property bool helpTaken: false
                    HoverHandler { id: sendHover; onHoveredChanged: if (!hovered) sendButton.helpTaken = false }
                    TapHandler {
                        id: sendTap
                        onTapped: {
                            sendButton.helpTaken = true
                            page.model.pressSend()
                        }
                    }
                    ToolTip.visible: sendHover.hovered && !sendButton.helpTaken
                    ToolTip.delay: 600
                    ToolTip.text: page.model.sendHelp
                }
            }

            // ---- chip row ----
            Flickable {
                width: parent.width
                height: 26
                contentWidth: chipRow.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                clip: true
                Row {
                    id: chipRow
                    y: 2
                    spacing: 5
                    Repeater {
                        model: page.model.extraRecents
                        delegate: MessageChip {
                            required property string modelData
                            kind: "text"
                            recent: true
                            title: page.model.display(modelData)
                            selected: page.model.draft !== undefined && page.model.isActive(modelData)
                            darkMode: page.darkMode
                            onClicked: page.model.pick(modelData)
                            onRemoved: page.model.forget(modelData)
                        }
                    }
                    Rectangle {
                        visible: page.model.extraRecents.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        width: 1; height: 14
                        color: page.tint(page.primary, 0.12)
                    }
                    Repeater {
                        model: page.model.quickTexts
                        delegate: MessageChip {
                            required property string modelData
                            kind: "text"
                            title: modelData
                            selected: page.model.draft !== undefined && page.model.isActive(modelData)
                            darkMode: page.darkMode
                            onClicked: page.model.pick(modelData)
                        }
                    }
                }
            }
        }
    }
}
