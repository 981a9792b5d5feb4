import QtQuick
import QtQuick.Controls as Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Home

// Finds a tool by name or keyword: a one-line field with a drop-down of matches under it.
// Arrows move the highlight, Return opens, Escape clears and leaves; `dismissed` is emitted
// when the field is left empty (the header's search closes then).
Item {
    id: field

    property real rowHeight: 25
    property int maxVisibleRows: 4
    readonly property alias model: search
    readonly property bool focused: input.activeFocus
    signal dismissed()

    implicitHeight: 28
    implicitWidth: 240
    z: 3

    HomeSearchModel {
        id: search
        onFocusRequested: input.forceActiveFocus()
        onFocusReleased: input.focus = false
        onDismissed: field.dismissed()
    }
    Component.onCompleted: if (search.takeFocusRequest()) input.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        radius: 14
        antialiasing: true
        color: PanelPalette.faded(PanelPalette.primary, field.focused ? 0.14 : 0.10)
        TapHandler { onTapped: input.forceActiveFocus() }
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 6

        Symbol {
            id: glass
            anchors.verticalCenter: parent.verticalCenter
            name: "magnifyingglass"
            color: "gray"
            size: 11
        }
        TextInput {
            id: input
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - glass.width - 6 - (clear.visible ? clear.width + 6 : 0) - (hint.visible ? hint.width + 6 : 0)
            clip: true
            color: PanelPalette.primary
            selectionColor: PanelPalette.faded(PanelPalette.primary, 0.3)
            font.family: "Geist"
            font.pixelSize: 11
            text: search.query
            onTextEdited: search.query = text
            onActiveFocusChanged: if (!activeFocus && search.query.length === 0) field.dismissed()
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Down)
                    event.accepted = search.moveHighlightDown()
                else if (event.key === Qt.Key_Up)
                    event.accepted = search.moveHighlightUp()
                else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                    event.accepted = search.submit() || true
                else if (event.key === Qt.Key_Escape) {
                    search.cancel()
                    event.accepted = true
                }
            }
            Text {
                visible: input.text.length === 0
                anchors.verticalCenter: parent.verticalCenter
                text: "Search"
                color: "gray"
                font: input.font
            }
        }
        HomeTileButtonStyle {
            id: clear
            visible: search.query.length > 0
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: "Clear search"
            onClicked: search.query = ""
            contentItem: Symbol { name: "xmark.circle.fill"; color: "gray"; size: 11 }
        }
        Rectangle {
            id: hint
            visible: !(search.query.length > 0 && field.focused) && search.shortcutHint.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: hintText.implicitWidth + 10
            height: hintText.implicitHeight + 4
            radius: 4
            color: PanelPalette.faded(PanelPalette.primary, 0.08)
            Text {
                id: hintText
                anchors.centerIn: parent
                text: search.shortcutHint
                textFormat: Text.PlainText
                color: "gray"
                font.family: "Geist"
                font.weight: Font.Medium
                font.pixelSize: 9
            }
        }
    }

    // The drop-down, 6 below the field, over what follows.
    Rectangle {
        id: dropDown
        visible: search.matchCount > 0
        y: 34
        z: 10
        width: field.width
        height: search.listHeight(search.matchCount, field.rowHeight, field.maxVisibleRows)
        radius: 10
        antialiasing: true
        color: PanelPalette.faded(PanelPalette.windowBackground, 0.98)
        border.width: 1
        border.color: PanelPalette.faded(PanelPalette.primary, 0.12)

        // The list of matches, made while there are any.
        Loader {
            anchors.fill: parent
            anchors.margins: 5
            active: dropDown.visible
            sourceComponent: ListView {
                id: list
                clip: true
                spacing: 1
                model: search.matches
                currentIndex: search.highlighted
                highlightFollowsCurrentItem: false
                boundsBehavior: Flickable.StopAtBounds
                onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)
                Controls.ScrollBar.vertical: Controls.ScrollBar { policy: search.matchCount > field.maxVisibleRows ? Controls.ScrollBar.AsNeeded : Controls.ScrollBar.AlwaysOff }

                delegate: Rectangle {
                    id: rowItem
                    required property var modelData
                    required property int index
                    width: list.width
                    height: field.rowHeight - 1
                    radius: 7
                    antialiasing: true
                    color: PanelPalette.faded(PanelPalette.primary, index === search.highlighted ? 0.1 : 0.03)
                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 7
                        HomeFeatureIcon { anchors.verticalCenter: parent.verticalCenter; view: rowItem.modelData.view; size: 18 }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 18 - 7 - 7 - 9
                            text: rowItem.modelData.title
                            textFormat: Text.PlainText
                            color: PanelPalette.primary
                            font.family: "Geist"
                            font.weight: Font.Medium
                            font.pixelSize: 11
                        }
                        Symbol {
                            visible: rowItem.index === search.highlighted
                            anchors.verticalCenter: parent.verticalCenter
                            name: "return"
                            color: "gray"
                            size: 9
                        }
                    }
                    HoverHandler { onHoveredChanged: if (hovered) search.highlighted = rowItem.index }
                    TapHandler { onTapped: search.choose(rowItem.index) }
                }
            }
        }
    }
}
