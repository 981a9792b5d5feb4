import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Clipboard

// The clipboard tab: the header with the status pill and the menu, the search field beside
// the filter chips, and the strip of cards, newest first. State and rules live in
// ClipboardPageModel; this file lays out and draws.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    // Its height is the header's, the search row's and the strip's, whatever it shows: the
    // panel is fitted to this page itself, never to a second copy built to be measured.
    readonly property bool measuresInPlace: true
    // Another model in place of the shared store's (the pictures of the views' checks).
    property ClipboardPageModel model: ownModel

    readonly property real cardWidth: 152
    readonly property real stripHeight: 206

    implicitWidth: 568
    implicitHeight: column.implicitHeight + 6

    ClipboardPageModel { id: ownModel; offScreen: page.isDuvivMeasuring }

    Component.onCompleted: if (!isDuvivMeasuring) page.model.appear()
    Component.onDestruction: if (!isDuvivMeasuring) page.model.disappear()

    Connections {
        target: page.model
        function onFocusSearchRequested() { searchField.forceActiveFocus() }
        function onScrollToCard(id, centred) { strip.scrollTo(id, centred) }
    }

    Column {
        id: column
        x: 4
        width: parent.width - 8
        spacing: 8

        // Header: back, icon and title, then the status pill and the menu.
        ProtoHeader {
            width: parent.width
            view: "clipboard"
            darkMode: page.darkMode
            trailing: Component {
                Row {
                    spacing: 6
                    // Status pill.
                    Rectangle {
                        objectName: "statusPill"
                        height: 20
                        width: pillRow.implicitWidth + 16
                        radius: 10
                        color: PanelPalette.tertiaryFill
                        Behavior on width { NumberAnimation { duration: Spring.durationMs(0.5, 0.85); easing: Spring.easing(0.5, 0.85) } }
                        Row {
                            id: pillRow
                            anchors.centerIn: parent
                            spacing: 5
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 5; height: 5; radius: 2.5
                                color: page.model.paused ? "orange" : page.model.liveGreen
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.model.statusText
                                textFormat: Text.PlainText
                                color: page.model.paused ? PanelPalette.primary : "gray"
                                font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                            }
                        }
                    }
                    // Menu.
                    HomeTileButtonStyle {
                        anchors.verticalCenter: parent.verticalCenter
                        contentItem: Rectangle {
                            implicitWidth: 20; implicitHeight: 20; radius: 10
                            color: PanelPalette.tertiaryFill
                            Symbol { anchors.centerIn: parent; name: "ellipsis"; color: PanelPalette.primary; size: 10 }
                        }
                        onClicked: pageMenu.popup()
                        Menu {
                            id: pageMenu
                            MenuItem { text: page.model.pauseMenuTitle; onTriggered: page.model.togglePause() }
                            MenuSeparator {}
                            MenuItem {
                                text: "Clear Unpinned"
                                enabled: page.model.canClearUnpinned
                                onTriggered: page.model.clearUnpinned()
                            }
                        }
                    }
                }
            }
        }

        // Search row.
        Item {
            width: parent.width
            height: 26
            opacity: page.model.appeared ? 1 : 0
            transform: Translate { y: page.model.appeared ? 0 : 6 }
            Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }

            Rectangle {
                id: searchCapsule
                width: 168
                height: 26
                radius: 13
                color: PanelPalette.faded(PanelPalette.primary, 0.07)
                border.width: 0.5
                border.color: PanelPalette.faded(PanelPalette.primary, searchField.activeFocus ? 0.16 : 0.06)
                Row {
                    x: 9
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "magnifyingglass"; size: 10
                        color: PanelPalette.faded(PanelPalette.primary, 0.45)
                    }
                    TextInput {
                        id: searchField
                        objectName: "searchField"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 168 - 18 - 15 - (clearButton.visible ? 15 : 0)
                        clip: true
                        text: page.model.query
                        onTextEdited: page.model.query = text
                        color: PanelPalette.primary
                        selectionColor: PanelPalette.faded(PanelPalette.primary, 0.3)
                        font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 11
                        onActiveFocusChanged: page.model.searchFocused = activeFocus
                        Keys.onPressed: (event) => { event.accepted = page.model.handleKey(event.key) }
                        Text {
                            anchors.fill: parent
                            visible: searchField.text.length === 0
                            text: "Search clips"
                            color: PanelPalette.faded(PanelPalette.primary, 0.35)
                            font: searchField.font
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    Symbol {
                        id: clearButton
                        anchors.verticalCenter: parent.verticalCenter
                        visible: page.model.query.length > 0
                        name: "xmark.circle.fill"; size: 10
                        color: PanelPalette.faded(PanelPalette.primary, 0.4)
                        TapHandler { onTapped: page.model.query = "" }
                    }
                }
            }

            // Filter chips, fading out at the trailing edge.
            Flickable {
                id: chips
                anchors.left: searchCapsule.right; anchors.leftMargin: 8
                anchors.right: parent.right
                height: 26
                contentWidth: chipRow.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: chipRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Repeater {
                        model: page.model.filters
                        delegate: HomeTileButtonStyle {
                            required property var modelData
                            contentItem: HomeChip {
                                active: page.model.filter === modelData.name
                                symbol: modelData.symbol
                                text: modelData.title
                            }
                            onClicked: page.model.selectFilter(modelData.name)
                        }
                    }
                }
            }
            Rectangle {
                anchors.right: chips.right
                anchors.verticalCenter: chips.verticalCenter
                width: chips.width * 0.08; height: 26
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: PanelPalette.panelBackground }
                }
            }
        }

        // Strip.
        Item {
            width: parent.width
            height: page.stripHeight
            opacity: page.model.appeared ? 1 : 0
            transform: Translate { y: page.model.appeared ? 0 : 12 }
            Behavior on opacity { SequentialAnimation {
                PauseAnimation { duration: 50 }
                NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) }
            } }

            ListView {
                id: strip
                objectName: "cardStrip"
                anchors.fill: parent
                visible: count > 0
                orientation: ListView.Horizontal
                spacing: 10
                leftMargin: 2; rightMargin: 2
                topMargin: 3; bottomMargin: 3
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                // Cards are made as they come into view, one ahead.
                cacheBuffer: page.cardWidth
                model: page.model.cardList
                delegate: Item {
                    id: slot
                    required property var card
                    required property string cardId
                    width: page.cardWidth
                    height: strip.height - 6
                    CBCard {
                        anchors.fill: parent
                        card: slot.card
                        model: page.model
                        onCopyRequested: page.model.copy(slot.cardId)
                    }
                }
                add: Transition {
                    NumberAnimation { properties: "opacity"; from: 0; to: 1; duration: 200 }
                    NumberAnimation { properties: "scale"; from: 0.85; to: 1; duration: 250; easing.type: Easing.OutCubic }
                }
                remove: Transition {
                    NumberAnimation { properties: "opacity"; to: 0; duration: 180 }
                    NumberAnimation { properties: "scale"; to: 0.8; duration: 180 }
                }
                displaced: Transition {
                    NumberAnimation { properties: "x"; duration: Spring.durationMs(0.45, 0.85); easing: Spring.easing(0.45, 0.85) }
                }

                NumberAnimation { id: scrollAnimation; target: strip; property: "contentX"; easing: Spring.easing(0.4, 0.85); duration: Spring.durationMs(0.4, 0.85) }
                function scrollTo(id, centred) {
                    const index = page.model.cardList.indexOf(id)
                    if (index < 0)
                        return
                    const from = contentX
                    positionViewAtIndex(index, centred ? ListView.Center : ListView.Beginning)
                    const to = contentX
                    contentX = from
                    scrollAnimation.stop()
                    scrollAnimation.from = from
                    scrollAnimation.to = to
                    scrollAnimation.start()
                }
            }
            Rectangle {
                anchors.right: strip.right
                width: strip.width * 0.06; height: strip.height
                visible: strip.visible
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: PanelPalette.panelBackground }
                }
            }

            // Empty state, made only while the strip has no card.
            Loader {
                objectName: "emptyState"
                anchors.fill: parent
                visible: strip.count === 0
                active: visible
                sourceComponent: Item {
                    // A shape cannot be polished off screen: none in the measuring copy.
                    Loader {
                        anchors.fill: parent
                        active: !page.isDuvivMeasuring
                        sourceComponent: DashedOutline {
                            radius: 18
                            color: PanelPalette.faded(PanelPalette.primary, 0.12)
                        }
                    }
                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 40
                        spacing: 8
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 52; height: 52; radius: 26
                            color: PanelPalette.faded(PanelPalette.primary, 0.06)
                            Symbol {
                                anchors.centerIn: parent
                                name: page.model.emptyState.symbol; size: 20
                                color: PanelPalette.faded(PanelPalette.primary, 0.55)
                            }
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: page.model.emptyState.title
                            color: PanelPalette.primary
                            font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 13
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: page.model.emptyState.subtitle
                            color: "gray"
                            font.family: "Geist"; font.pixelSize: 10
                        }
                        HomeTileButtonStyle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: page.model.emptyState.showsResume
                            contentItem: Rectangle {
                                implicitWidth: resumeText.implicitWidth + 28
                                implicitHeight: 26
                                color: "transparent"
                                Rectangle {
                                    anchors.bottom: parent.bottom
                                    width: parent.width; height: 24; radius: 12
                                    color: PanelPalette.primary
                                    Text {
                                        id: resumeText
                                        anchors.centerIn: parent
                                        text: "Resume"
                                        color: PanelPalette.windowBackground
                                        font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 11
                                    }
                                }
                            }
                            onClicked: page.model.resumeHistory()
                        }
                    }
                }
            }
        }
    }
}
