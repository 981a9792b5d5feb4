import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Calendar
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

    implicitWidth: 568
    implicitHeight: 420

    CalendarHubModel { id: hub }
    ProtoStyle { id: ps; darkMode: page.darkMode }
    readonly property color red: "#ff453a"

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
            id: header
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
            y: header.height + 8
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

        Flickable {
            id: body
            y: header.height + 8
            width: parent.width
            height: Math.max(0, parent.height - y)
            visible: !hub.accessBlocked
            contentWidth: width
            contentHeight: bodyColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick
            clip: true

            Column {
                id: bodyColumn
                width: body.width
                spacing: 8

                // The navigator: month title, paging, week or month.
                Item {
                    width: parent.width
                    height: 22
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.nav.monthTitle + " " + page.nav.yearText
                        font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 12
                        color: ps.primary
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Repeater {
                            model: ["week", "month"]
                            ProtoPill {
                                required property string modelData
                                text: modelData === "week" ? "Week" : "Month"
                                selected: page.nav.mode === modelData
                                darkMode: page.darkMode
                                TapHandler { onTapped: page.nav.setMode(parent.modelData) }
                            }
                        }
                        Repeater {
                            model: [{ symbol: "chevron.left", delta: -1 }, { symbol: "chevron.right", delta: 1 }]
                            Rectangle {
                                required property var modelData
                                width: 20; height: 20; radius: 10
                                color: ps.tertiaryFill
                                Symbol { anchors.centerIn: parent; name: parent.modelData.symbol; size: 10; color: ps.primary }
                                TapHandler { onTapped: page.nav.step(parent.modelData.delta) }
                            }
                        }
                    }
                }

                // A sideways swipe or drag over the days pages like the arrows.
                Item {
                    id: daysArea
                    width: parent.width
                    height: days.height
                    NavigatorSwipe {
                        id: swipe
                        onPage: delta => page.nav.step(delta)
                    }
                    MouseArea {
                        anchors.fill: parent
                        z: 1
                        acceptedButtons: Qt.NoButton
                        onWheel: wheel => {
                            if (Math.abs(wheel.angleDelta.x) <= Math.abs(wheel.angleDelta.y)) {
                                wheel.accepted = false
                                return
                            }
                            swipe.scroll(wheel.angleDelta.x, wheel.angleDelta.y)
                        }
                    }
                    DragHandler {
                        target: null
                        yAxis.enabled: false
                        property real travel: 0
                        onActiveChanged: {
                            if (active) {
                                travel = 0
                                swipe.dragStarted()
                            } else {
                                swipe.dragEnded(travel)
                            }
                        }
                        onTranslationChanged: if (active) { travel = translation.x; swipe.dragMoved(travel) }
                        onCanceled: swipe.dragCancelled()
                    }
                    Grid {
                        id: days
                        objectName: "navigatorDays"
                        width: parent.width
                        columns: 7
                        rowSpacing: 2
                        readonly property bool month: page.nav.mode === "month"
                        // The days follow a drag a little and spring back.
                        x: swipe.offset
                        Behavior on x {
                            enabled: !swipe.dragging
                            NumberAnimation { duration: Spring.durationMs(0.5, 1.0); easing: Spring.easing(0.5, 1.0) }
                        }
                        Repeater {
                            model: days.month ? page.nav.monthGrid(page.nav.monthPage) : page.nav.weekDays(page.nav.weekPage)
                            Item {
                                id: cell
                                required property var modelData
                                readonly property bool selected: page.nav.selectedDate && page.nav.isSelected(modelData)
                                readonly property bool today: page.nav.isToday(modelData)
                                width: days.width / 7
                                height: days.month ? 30 : 46
                                opacity: !days.month || page.nav.inMonthOfPage(modelData, page.nav.monthPage) ? 1 : 0.35
                                Column {
                                    anchors.centerIn: parent
                                    spacing: 2
                                    Text {
                                        visible: !days.month
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: page.nav.weekdayShort(cell.modelData)
                                        font.family: "Geist"; font.pixelSize: 9
                                        color: cell.today ? page.red : ps.grey
                                    }
                                    Rectangle {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        width: 22; height: 22; radius: 11
                                        color: cell.selected ? (cell.today ? page.red : ps.primary)
                                                             : (cell.today ? Qt.rgba(1, 0.27, 0.23, 0.14) : "transparent")
                                        Text {
                                            anchors.centerIn: parent
                                            text: cell.modelData.getDate()
                                            font.family: "Geist"; font.pixelSize: 11
                                            font.weight: cell.today || cell.selected ? Font.DemiBold : Font.Normal
                                            color: cell.selected ? (cell.today ? "white" : ps.windowBackground)
                                                                 : (cell.today ? page.red : ps.primary)
                                        }
                                    }
                                    Row {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        spacing: 2
                                        height: 4
                                        Repeater {
                                            model: hub.markersRevision >= 0 ? hub.markers(cell.modelData) : []
                                            Rectangle { required property var modelData; width: 4; height: 4; radius: 2; color: modelData }
                                        }
                                    }
                                }
                                TapHandler { onTapped: page.nav.selectDay(cell.modelData) }
                            }
                        }
                    }
                }

                ProtoSectionTitle { text: hub.dayTitle }

                ProtoCard {
                    objectName: "noEvents"
                    width: parent.width
                    visible: hub.events.length === 0
                    darkMode: page.darkMode
                    Text {
                        width: parent.width
                        text: hub.loading ? "Loading…" : "No events"
                        font.family: "Geist"; font.pixelSize: 11
                        color: ps.grey
                    }
                }
                Column {
                    width: parent.width
                    spacing: 4
                    visible: hub.events.length > 0
                    Repeater {
                        model: hub.events
                        Item {
                            id: eventRow
                            objectName: "eventRow"
                            required property var modelData
                            required property int index
                            width: parent.width
                            height: Math.max(28, row.implicitHeight)
                            Rectangle {
                                width: 3; height: 28; radius: 1.5
                                anchors.verticalCenter: parent.verticalCenter
                                color: eventRow.modelData.color
                            }
                            ProtoMockRow {
                                id: row
                                x: 11
                                width: parent.width - 11
                                anchors.verticalCenter: parent.verticalCenter
                                icon: eventRow.modelData.icon
                                title: eventRow.modelData.title
                                sub: eventRow.modelData.sub
                                trailing: eventRow.modelData.trailing
                                tint: eventRow.modelData.color
                                darkMode: page.darkMode
                            }
                            TapHandler {
                                acceptedButtons: Qt.LeftButton
                                onTapped: hub.openEditEditor(eventRow.index)
                            }
                            TapHandler {
                                acceptedButtons: Qt.RightButton
                                onTapped: menu.popup()
                            }
                            Menu {
                                id: menu
                                MenuItem { text: "Edit"; onTriggered: hub.openEditEditor(eventRow.index) }
                                MenuItem {
                                    text: "Delete"
                                    visible: hub.fullAccess
                                    height: visible ? implicitHeight : 0
                                    onTriggered: hub.deleteEvent(eventRow.index)
                                }
                            }
                        }
                    }
                }

                ProtoSectionTitle { text: "Reminders"; visible: hub.reminders.length > 0 }
                Column {
                    width: parent.width
                    spacing: 4
                    visible: hub.reminders.length > 0
                    Repeater {
                        model: hub.reminders
                        Rectangle {
                            id: reminder
                            objectName: "reminderRow"
                            required property var modelData
                            required property int index
                            width: parent.width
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
        opacity: active ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.5, 1.0); easing: Spring.easing(0.5, 1.0) } }
        sourceComponent: EventEditorView { editor: hub.editor; darkMode: page.darkMode }
    }
}
