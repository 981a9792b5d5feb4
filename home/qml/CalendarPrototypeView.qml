import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Calendar
import Tindral.Ui
import Tindral.Home

// The calendar hub: back, the calendar's icon and title, add; the navigator (a week strip or
// a month grid with the days' markers), the selected day's title, its events and its
// reminders. A click on an event opens the editor in place of the page. CalendarHubModel
// holds the state and the actions; this file lays out.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    // The navigator's starting arrangement: "week" or "month".
    property string navigatorMode: "week"

    readonly property alias hub: hub
    readonly property var nav: hub.navigator

    // Its height is fixed, so the panel is fitted to this page as shown, never to a second
    // copy (navigator, events and reminders) built only to be measured.
    readonly property bool measuresInPlace: true

    implicitWidth: 568
    implicitHeight: 420

    CalendarHubModel { id: hub }
    ProtoStyle { id: ps; darkMode: page.darkMode }
    readonly property color red: "#ff453a"
    readonly property color rowFill: ps.withOpacity(ps.primary, 0.04)

    Component.onCompleted: {
        nav.setMode(navigatorMode)
        if (!isDuvivMeasuring)
            hub.appear()
    }

    // ---- the list ------------------------------------------------------------------------
    Item {
        id: list
        x: 4
        width: page.width - 8
        height: page.height - 6
        visible: hub.editor === null
        opacity: visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.5, 1.0); easing: Spring.easing(0.5, 1.0) } }

        // Header
        Item {
            id: pageHeader
            width: parent.width
            height: 28
            Row {
                height: parent.height
                spacing: 8
                ProtoBackButton { anchors.verticalCenter: parent.verticalCenter; darkMode: page.darkMode }
                ProtoFeatureIcon { anchors.verticalCenter: parent.verticalCenter; view: "calendarHub"; size: 28 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Calendar"
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 13
                    color: ps.primary
                }
            }
            Rectangle {
                id: addButton
                objectName: "addButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 26; height: 26; radius: 13
                color: hub.canAdd ? page.red : ps.withOpacity(ps.primary, 0.15)
                Symbol { anchors.centerIn: parent; name: "plus"; size: 12; color: hub.canAdd ? "white" : ps.grey }
                MouseArea {
                    id: addMouse
                    anchors.fill: parent
                    enabled: hub.canAdd
                    hoverEnabled: true
                    onClicked: hub.openAddEditor()
                }
                HoverHandler { id: addHover }
                ToolTip.visible: addHover.hovered
                ToolTip.text: hub.addHelp
            }
        }

        // Access off: the box with the settings button.
        ProtoCard {
            objectName: "accessBox"
            y: pageHeader.height + 8
            width: parent.width
            visible: hub.accessBlocked
            darkMode: page.darkMode
            Column {
                width: parent.width
                spacing: 6
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: "Calendar access is required to show events."
                    font.family: "Geist"; font.pixelSize: 11
                    color: ps.primary
                }
                Text {
                    text: "Open Privacy Settings"
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 10
                    color: ps.primary
                    TapHandler { onTapped: hub.openPrivacySettings() }
                }
            }
        }

        // The rows are made a frame after the rest of the page, which is drawn first.
        NextFrameGate { id: rowsGate }
        Binding { target: hub.rows; property: "shown"; value: rowsGate.open }

        // The day's events and reminders make only the rows in view (a day may hold hundreds);
        // the navigator and the day's title scroll above them.
        ListView {
            id: body
            y: pageHeader.height + 8
            width: parent.width
            height: Math.max(0, parent.height - y)
            visible: !hub.accessBlocked
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            spacing: 4
            // Only the rows in view are made with the page; the others as they scroll in.
            cacheBuffer: 0
            model: hub.rows
            // No row is ever current: a current row would take the keyboard from the navigator
            // above whenever the rows are set anew.
            currentIndex: -1

            header: Column {
                width: body.width
                spacing: 8
                bottomPadding: 8
                // The navigator grew or shrank (week or month): it is what changed, so it
                // stays in view instead of the list keeping its place below it. Not while the
                // header is still being made: the list would start making it a second time.
                onHeightChanged: if (body.headerItem) body.positionViewAtBeginning()

                // The navigator: month and year, paging, "Today", week or month.
                CalendarNavigator {
                    objectName: "navigator"
                    width: parent.width
                    nav: page.nav
                    markers: hub
                    vm: page.vm
                    darkMode: page.darkMode
                }

                ProtoSectionTitle { text: hub.dayTitle }

                ProtoCard {
                    objectName: "noEvents"
                    width: parent.width
                    visible: hub.eventCount === 0
                    darkMode: page.darkMode
                    Text {
                        width: parent.width
                        text: hub.loading ? "Loading…" : "No events"
                        font.family: "Geist"; font.pixelSize: 11
                        color: ps.grey
                    }
                }
            }

            // The day's events, then its reminders under their title: each row loads the kind
            // it is, and the kinds are declared once for every row.
            delegate: Loader {
                id: listRow
                required property string kind
                required property int at
                required property var entry
                width: body.width
                sourceComponent: kind === "event" ? eventRowComponent
                               : kind === "reminder" ? reminderRowComponent
                               : remindersTitleComponent
            }
        }

        // The rows' kinds. Each is made inside its row's loader (its parent from the start),
        // which holds the row's entry and its place.
        Component {
            id: remindersTitleComponent
            Item {
                width: parent ? parent.width : 0
                height: title.implicitHeight + 8
                ProtoSectionTitle { id: title; y: 4; text: "Reminders" }
            }
        }

        Component {
            id: eventRowComponent
            Item {
                id: eventRow
                objectName: "eventRow"
                readonly property var modelData: parent.entry
                readonly property int index: parent.at
                width: parent ? parent.width : 0
                height: Math.max(28, rowBox.height)
                Rectangle {
                    width: 3; height: 28; radius: 1.5
                    anchors.verticalCenter: parent.verticalCenter
                    color: eventRow.modelData.color
                }
                // Its symbol, its title over its time, and the trailing detail, drawn with few
                // items: a day may fill the page with rows.
                Rectangle {
                    id: rowBox
                    x: 11
                    width: parent.width - 11
                    height: Math.max(20, titleText.implicitHeight + 1 + subText.implicitHeight) + 8
                    anchors.verticalCenter: parent.verticalCenter
                    radius: 8
                    color: page.rowFill
                    Symbol {
                        x: 6 + Math.round((20 - width) / 2)
                        anchors.verticalCenter: parent.verticalCenter
                        name: eventRow.modelData.icon
                        color: eventRow.modelData.color
                        size: 11
                    }
                    readonly property real textsTop: Math.round((height - (titleText.implicitHeight + 1 + subText.implicitHeight)) / 2)
                    Text {
                        id: titleText
                        x: 34
                        y: rowBox.textsTop
                        width: Math.max(0, trailingText.x - 8 - x)
                        text: eventRow.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: "Geist"; font.pixelSize: 11
                        color: ps.primary
                    }
                    Text {
                        id: subText
                        x: 34
                        y: rowBox.textsTop + titleText.implicitHeight + 1
                        width: titleText.width
                        text: eventRow.modelData.sub
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: "Geist"; font.pixelSize: 9
                        color: ps.grey
                    }
                    Text {
                        id: trailingText
                        x: rowBox.width - 6 - width
                        width: Math.min(implicitWidth, rowBox.width * 0.5)
                        anchors.verticalCenter: parent.verticalCenter
                        text: eventRow.modelData.trailing
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10
                        color: ps.primary
                    }
                }
                TapHandler {
                    acceptedButtons: Qt.LeftButton
                    onTapped: hub.openEditEditor(eventRow.index)
                }
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    // At the pointer.
                    onTapped: eventPoint => {
                        const at = eventRow.mapToItem(page, eventPoint.position.x, eventPoint.position.y)
                        rowMenuLoader.active = true
                        const menu = rowMenuLoader.item
                        menu.row = eventRow.index
                        menu.writable = eventRow.modelData.writable === true
                        menu.popup(page, at.x, at.y)
                    }
                }
            }
        }

        Component {
            id: reminderRowComponent
            Rectangle {
                id: reminder
                objectName: "reminderRow"
                readonly property var modelData: parent.entry
                readonly property int index: parent.at
                width: parent ? parent.width : 0
                height: reminderTexts.implicitHeight + 10
                radius: 8
                color: ps.withOpacity(ps.primary, 0.04)
                Symbol {
                    id: tick
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: reminder.modelData.completed ? "checkmark.circle.fill" : "circle"
                    size: 13
                    color: reminder.modelData.color
                    TapHandler { onTapped: hub.toggleReminder(reminder.index) }
                }
                Column {
                    id: reminderTexts
                    x: tick.x + tick.width + 8
                    width: parent.width - x - 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        width: parent.width
                        text: reminder.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: "Geist"; font.pixelSize: 11
                        font.strikeout: reminder.modelData.completed
                        color: reminder.modelData.completed ? ps.secondaryText : ps.primary
                    }
                    Text {
                        visible: reminder.modelData.time.length > 0
                        text: reminder.modelData.time
                        font.family: "Geist"; font.pixelSize: 9
                        color: ps.grey
                    }
                }
            }
        }

        // One menu for every event row, made when first asked for.
        Loader {
            id: rowMenuLoader
            active: false
            sourceComponent: Menu {
                id: rowMenu
                property int row: -1
                property bool writable: false
                MenuItem { text: "Edit"; onTriggered: hub.openEditEditor(rowMenu.row) }
                MenuItem {
                    text: "Delete"
                    // A subscription's events are not ours to delete.
                    visible: hub.fullAccess && rowMenu.writable
                    height: visible ? implicitHeight : 0
                    onTriggered: hub.deleteEvent(rowMenu.row)
                }
            }
        }
    }

    // ---- the editor, in place of the page -------------------------------------------------
    Loader {
        x: 4
        width: page.width - 8
        height: page.height - 6
        active: hub.editor !== null
        focus: active
        opacity: active ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.5, 1.0); easing: Spring.easing(0.5, 1.0) } }
        sourceComponent: EventEditorView { editor: hub.editor; darkMode: page.darkMode }
    }
}
