import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Calendar

// The calendar page: the navigator (week strip or month grid, paging, the month-and-year
// picker), then the selected day's items with ticks, add, rename and delete. State and
// rules live in CalendarPageModel; this file lays out and draws.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    property var selectedDate
    property string navigatorMode: "week"
    property var editorTarget: null

    readonly property color primary: darkMode ? "white" : "black"
    readonly property color secondary: darkMode ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(0, 0, 0, 0.55)
    readonly property color windowBackground: darkMode ? "#1e1e1e" : "#ececec"
    readonly property color fill: darkMode ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.05)
    readonly property color red: "#ff453a"

    // A fixed height that fits the month grid; the day's items scroll in what is left.
    implicitWidth: 568
    implicitHeight: 440

    CalendarPageModel { id: pm }
    readonly property var nav: pm.navigator

    Component.onCompleted: {
        if (!isDuvivMeasuring)
            pm.appear()
        nav.mode = navigatorMode
    }
    Connections {
        target: page.nav
        function onPopoverActiveChanged(active) { if (page.vm) page.vm.isBatteryPopoverActive = active }
        function onModeChanged() { page.navigatorMode = page.nav.mode }
        function onSelectedDateChanged() { page.selectedDate = page.nav.selectedDate }
    }

    component Capsule: Rectangle {
        property alias label: capsuleText.text
        property color textColor: page.secondary
        property int fontSize: 10
        signal clicked()
        implicitWidth: capsuleText.implicitWidth + 18
        implicitHeight: 22
        radius: height / 2
        Text {
            id: capsuleText
            anchors.centerIn: parent
            color: parent.textColor
            font.family: "Geist"
            font.weight: Font.DemiBold
            font.pixelSize: parent.fontSize
        }
        MouseArea { anchors.fill: parent; onClicked: parent.clicked() }
    }

    component Dots: Row {
        property var colors: []
        spacing: 2
        height: 4
        Repeater {
            model: parent.colors
            Rectangle { width: 4; height: 4; radius: 2; color: modelData }
        }
    }

    Column {
        id: column
        x: 8; y: 8
        width: parent.width - 16
        spacing: 6

        // Header
        Row {
            id: header
            width: parent.width
            spacing: 6
            height: 24

            Text {
                id: monthTitle
                anchors.verticalCenter: parent.verticalCenter
                text: page.nav.monthTitle
                color: page.primary
                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 13
                MouseArea { anchors.fill: parent; onClicked: page.nav.toggleYearPicker(); ToolTip.text: "Change month"; ToolTip.visible: containsMouse; hoverEnabled: true }
            }
            Capsule {
                id: yearButton
                anchors.verticalCenter: parent.verticalCenter
                height: 20
                label: page.nav.yearText + "  ▾"
                fontSize: 11
                color: Qt.rgba(page.primary.r, page.primary.g, page.primary.b, 0.06)
                onClicked: page.nav.toggleYearPicker()
            }
            Repeater {
                model: [{ symbol: "chevron.left", delta: -1 }, { symbol: "chevron.right", delta: 1 }]
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22; height: 22; radius: 11
                    color: Qt.rgba(page.primary.r, page.primary.g, page.primary.b, 0.06)
                    Symbol { anchors.centerIn: parent; name: modelData.symbol; color: page.secondary; size: 10 }
                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: page.nav.step(modelData.delta)
                        ToolTip.visible: containsMouse
                        ToolTip.text: modelData.delta < 0 ? page.nav.previousTooltip : page.nav.nextTooltip
                    }
                }
            }
            Item {
                width: Math.max(0, header.width - monthTitle.width - yearButton.width - 2 * 22 - modeSwitch.width - 5 * 6
                                   - (todayCapsule.visible ? todayCapsule.width + 6 : 0))
                height: 1
            }
            Capsule {
                id: todayCapsule
                anchors.verticalCenter: parent.verticalCenter
                label: "Today"
                textColor: page.red
                color: Qt.rgba(1, 0.27, 0.23, 0.12)
                visible: !page.nav.selectedIsToday
                onClicked: page.nav.jumpToToday()
            }
            Rectangle {
                id: modeSwitch
                anchors.verticalCenter: parent.verticalCenter
                width: modeRow.implicitWidth + 4; height: 22; radius: 11
                color: Qt.rgba(page.primary.r, page.primary.g, page.primary.b, 0.06)
                Row {
                    id: modeRow
                    anchors.centerIn: parent
                    spacing: 2
                    Repeater {
                        model: [{ title: "Week", mode: "week" }, { title: "Month", mode: "month" }]
                        Capsule {
                            height: 18
                            label: modelData.title
                            color: page.nav.mode === modelData.mode ? page.primary : "transparent"
                            textColor: page.nav.mode === modelData.mode ? page.windowBackground : page.secondary
                            onClicked: page.nav.setMode(modelData.mode)
                        }
                    }
                }
            }
        }

        // Week pager: one page per week, snapping, its index bound both ways.
        ListView {
            id: weekPager
            visible: page.nav.mode === "week"
            width: parent.width
            height: page.nav.mode === "week" ? 62 : 0
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: 250
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: page.nav.weekPageMax - page.nav.weekPageMin + 1
            currentIndex: page.nav.weekPage - page.nav.weekPageMin
            onCurrentIndexChanged: if (moving || flicking) page.nav.weekPage = currentIndex + page.nav.weekPageMin
            onMovementEnded: page.nav.weekPage = currentIndex + page.nav.weekPageMin
            Component.onCompleted: positionViewAtIndex(page.nav.weekPage - page.nav.weekPageMin, ListView.Beginning)
            delegate: Row {
                required property int index
                width: weekPager.width
                spacing: 4
                Repeater {
                    model: page.nav.weekDays(index + page.nav.weekPageMin)
                    Rectangle {
                        id: cell
                        required property var modelData
                        readonly property bool selected: page.nav.selectedDate && page.nav.isSelected(modelData)
                        readonly property bool today: page.nav.isToday(modelData)
                        width: (weekPager.width - 24) / 7
                        height: 62
                        radius: 12
                        color: Qt.rgba(page.primary.r, page.primary.g, page.primary.b, cellMouse.containsMouse && !selected ? 0.12 : 0.06)
                        Column {
                            anchors.centerIn: parent
                            spacing: 3
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: page.nav.weekdayShort(cell.modelData)
                                font.family: "Geist"; font.pixelSize: 9
                                color: cell.today ? page.red : (cell.selected ? page.primary : page.secondary)
                            }
                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 22; height: 22; radius: 11
                                color: cell.selected ? (cell.today ? page.red : page.primary) : (cell.today ? Qt.rgba(1, 0.27, 0.23, 0.14) : "transparent")
                                Text {
                                    anchors.centerIn: parent
                                    text: cell.modelData.getDate()
                                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 11
                                    color: cell.selected ? (cell.today ? "white" : page.windowBackground) : (cell.today ? page.red : page.primary)
                                }
                            }
                            Dots {
                                anchors.horizontalCenter: parent.horizontalCenter
                                colors: pm.markersRevision >= 0 ? pm.markers(cell.modelData) : []
                            }
                        }
                        MouseArea { id: cellMouse; anchors.fill: parent; hoverEnabled: true; onClicked: page.nav.selectDay(cell.modelData) }
                    }
                }
            }
        }

        // Month panel: weekday header and the month pager.
        Rectangle {
            visible: page.nav.mode === "month"
            width: parent.width
            height: page.nav.mode === "month" ? monthColumn.implicitHeight + 16 : 0
            radius: 12
            color: Qt.rgba(page.primary.r, page.primary.g, page.primary.b, 0.05)
            Column {
                id: monthColumn
                x: 8; y: 8
                width: parent.width - 16
                spacing: 4
                Row {
                    width: parent.width
                    Repeater {
                        model: page.nav.weekdaySymbols
                        Text {
                            width: monthColumn.width / 7
                            horizontalAlignment: Text.AlignHCenter
                            text: modelData
                            font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                            color: "gray"
                        }
                    }
                }
                ListView {
                    id: monthPager
                    width: parent.width
                    height: 6 * 30 + 5 * 2
                    orientation: ListView.Horizontal
                    snapMode: ListView.SnapOneItem
                    highlightRangeMode: ListView.StrictlyEnforceRange
                    highlightMoveDuration: 250
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    model: page.nav.monthPageMax - page.nav.monthPageMin + 1
                    currentIndex: page.nav.monthPage - page.nav.monthPageMin
                    onMovementEnded: page.nav.monthPage = currentIndex + page.nav.monthPageMin
                    Component.onCompleted: positionViewAtIndex(page.nav.monthPage - page.nav.monthPageMin, ListView.Beginning)
                    delegate: Grid {
                        id: grid
                        required property int index
                        readonly property int pageIndex: index + page.nav.monthPageMin
                        width: monthPager.width
                        columns: 7
                        rowSpacing: 2
                        Repeater {
                            model: page.nav.monthGrid(grid.pageIndex)
                            Item {
                                id: mcell
                                required property var modelData
                                readonly property bool selected: page.nav.selectedDate && page.nav.isSelected(modelData)
                                readonly property bool today: page.nav.isToday(modelData)
                                width: monthPager.width / 7
                                height: 30
                                opacity: page.nav.inMonthOfPage(modelData, grid.pageIndex) ? 1 : 0.35
                                Column {
                                    anchors.centerIn: parent
                                    spacing: 1
                                    Rectangle {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        width: 22; height: 22; radius: 11
                                        color: mcell.selected ? (mcell.today ? page.red : page.primary)
                                             : (mcell.today ? Qt.rgba(1, 0.27, 0.23, 0.14)
                                             : (mMouse.containsMouse ? Qt.rgba(page.primary.r, page.primary.g, page.primary.b, 0.07) : "transparent"))
                                        Text {
                                            anchors.centerIn: parent
                                            text: mcell.modelData.getDate()
                                            font.family: "Geist"; font.pixelSize: 11
                                            font.weight: mcell.today || mcell.selected ? Font.DemiBold : Font.Normal
                                            color: mcell.selected ? (mcell.today ? "white" : page.windowBackground) : (mcell.today ? page.red : page.primary)
                                        }
                                    }
                                    Dots {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        colors: pm.markersRevision >= 0 ? pm.markers(mcell.modelData) : []
                                    }
                                }
                                MouseArea { id: mMouse; anchors.fill: parent; hoverEnabled: true; onClicked: page.nav.selectDay(mcell.modelData) }
                            }
                        }
                    }
                }
            }
        }

        // The selected day.
        Row {
            width: parent.width
            height: 28
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - addField.width - newButton.width - 6
                text: pm.dayTitle
                textFormat: Text.PlainText
                color: page.primary
                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 13
            }
            Capsule {
                id: newButton
                anchors.verticalCenter: parent.verticalCenter
                visible: pm.canAdd
                label: "+ New"
                color: page.fill
                onClicked: pm.openNewEditor()
            }
            Item { width: 6; height: 1 }
            TextField {
                id: addField
                anchors.verticalCenter: parent.verticalCenter
                width: 200
                visible: pm.canAdd
                placeholderText: "Quick add"
                placeholderTextColor: page.secondary
                font.family: "Geist"; font.pixelSize: 11
                color: page.primary
                background: Rectangle { radius: 8; color: page.fill }
                onAccepted: if (pm.addEvent(text)) text = ""
            }
        }

        Rectangle {
            visible: pm.accessDenied
            width: parent.width
            height: visible ? 56 : 0
            radius: 12
            color: page.fill
            Column {
                anchors.centerIn: parent
                spacing: 4
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: pm.accessDiagnostic.length > 0 ? pm.accessDiagnostic : "Calendars are not available"
                    textFormat: Text.PlainText
                    color: page.secondary
                    font.family: "Geist"; font.pixelSize: 11
                }
                Capsule {
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "Open Settings"
                    color: page.fill
                    onClicked: pm.openSettings()
                }
            }
        }

        Text {
            visible: !pm.accessDenied && pm.items.length === 0
            width: parent.width
            height: visible ? 44 : 0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "Nothing scheduled"
            color: page.secondary
            font.family: "Geist"; font.pixelSize: 12
        }

        Text {
            visible: pm.errorMessage.length > 0
            width: parent.width
            text: pm.errorMessage
            textFormat: Text.PlainText
            color: page.red
            font.family: "Geist"; font.pixelSize: 11
            wrapMode: Text.Wrap
        }

        ListView {
            id: itemList
            width: parent.width
            height: page.height - y - 8
            clip: true
            spacing: 6
            boundsBehavior: Flickable.StopAtBounds
            model: pm.items
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                width: itemList.width
                height: 40
                radius: 10
                color: rowMouse.containsMouse ? Qt.rgba(page.primary.r, page.primary.g, page.primary.b, 0.1) : page.fill
                MouseArea { id: rowMouse; anchors.fill: parent; hoverEnabled: true; onDoubleClicked: pm.openEditor(row.index) }
                Rectangle { x: 8; anchors.verticalCenter: parent.verticalCenter; width: 3; height: 24; radius: 1.5; color: row.modelData.color }
                Item {
                    id: tick
                    x: 18
                    visible: row.modelData.isReminder
                    width: visible ? 20 : 0
                    height: parent.height
                    Symbol {
                        anchors.centerIn: parent
                        name: row.modelData.completed ? "checkmark.circle.fill" : "circle"
                        color: row.modelData.completed ? row.modelData.color : page.secondary
                        size: 14
                    }
                    MouseArea { anchors.fill: parent; onClicked: pm.toggleReminder(row.index) }
                }
                Column {
                    x: 20 + tick.width
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x - actions.width - 12
                    TextInput {
                        width: parent.width
                        text: row.modelData.title
                        readOnly: !row.modelData.editable
                        color: page.primary
                        font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 12
                        font.strikeout: row.modelData.completed
                        clip: true
                        onAccepted: pm.renameItem(row.index, text)
                    }
                    Text {
                        width: parent.width
                        text: [row.modelData.time, row.modelData.location, row.modelData.calendar].filter(s => s.length > 0).join(" · ")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: page.secondary
                        font.family: "Geist"; font.pixelSize: 10
                    }
                }
                Capsule {
                    id: actions
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.modelData.editable && (rowMouse.containsMouse || pm.armedDelete === row.modelData.key)
                    label: pm.armedDelete === row.modelData.key ? "Tap again to delete" : (row.modelData.repeats ? "Delete this one" : "Delete")
                    textColor: page.red
                    color: Qt.rgba(1, 0.27, 0.23, 0.12)
                    onClicked: pm.requestDelete(row.index)
                }
            }
        }
    }

    // The editor, in place of the page while it is open.
    Rectangle {
        anchors.fill: parent
        visible: pm.editor !== null
        color: page.darkMode ? "black" : "white"
        MouseArea { anchors.fill: parent }
        Loader {
            anchors.fill: parent
            anchors.margins: 8
            active: pm.editor !== null
            sourceComponent: EventEditorView { editor: pm.editor; darkMode: page.darkMode }
        }
    }

    // The month-and-year picker.
    Popup {
        id: picker
        x: yearButton.x + 8
        y: 36
        width: 300
        height: 216
        visible: page.nav.showYearPicker
        onClosed: page.nav.showYearPicker = false
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        padding: 8
        background: Rectangle { radius: 12; color: page.windowBackground; border.color: page.fill }
        Row {
            spacing: 0
            Grid {
                columns: 3
                columnSpacing: 4
                rowSpacing: 4
                width: 3 * 44 + 8
                Repeater {
                    model: page.nav.monthChipTitles
                    Rectangle {
                        required property var modelData
                        required property int index
                        readonly property bool selected: index + 1 === page.nav.anchorMonth
                        width: 44; height: 28; radius: 6
                        color: selected ? page.red : (chipMouse.containsMouse ? Qt.rgba(page.primary.r, page.primary.g, page.primary.b, 0.08) : "transparent")
                        Text {
                            anchors.centerIn: parent
                            text: parent.modelData
                            font.family: "Geist"; font.pixelSize: 11
                            font.weight: parent.selected ? Font.DemiBold : Font.Normal
                            color: parent.selected ? "white" : page.primary
                        }
                        MouseArea { id: chipMouse; anchors.fill: parent; hoverEnabled: true; onClicked: page.nav.selectMonth(parent.index + 1) }
                    }
                }
            }
            Rectangle { width: 1; height: 184; color: page.fill }
            ListView {
                id: yearList
                width: 110
                height: 200
                clip: true
                spacing: 1
                model: page.nav.selectableYears
                Component.onCompleted: positionViewAtIndex(page.nav.anchorYear - page.nav.selectableYears[0], ListView.Center)
                onVisibleChanged: if (visible) positionViewAtIndex(page.nav.anchorYear - page.nav.selectableYears[0], ListView.Center)
                delegate: Rectangle {
                    required property var modelData
                    readonly property bool selected: modelData === page.nav.anchorYear
                    width: yearList.width - 10
                    x: 5
                    height: 24
                    radius: 6
                    color: yearMouse.containsMouse ? Qt.rgba(page.primary.r, page.primary.g, page.primary.b, 0.08) : "transparent"
                    Text {
                        x: 9
                        anchors.verticalCenter: parent.verticalCenter
                        text: String(parent.modelData)
                        font.family: "Geist"; font.pixelSize: 12
                        font.weight: parent.selected ? Font.DemiBold : Font.Normal
                        color: page.primary
                    }
                    Symbol {
                        visible: parent.selected
                        anchors.right: parent.right
                        anchors.rightMargin: 9
                        anchors.verticalCenter: parent.verticalCenter
                        name: "checkmark"
                        color: page.red
                        size: 10
                    }
                    MouseArea { id: yearMouse; anchors.fill: parent; hoverEnabled: true; onClicked: page.nav.selectYear(parent.modelData) }
                }
            }
        }
    }
}
