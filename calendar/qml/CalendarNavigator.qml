import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tindral.Platform
import Tindral.Shell
import Tindral.Calendar

// The calendar navigator: the month title and year (both open the month-and-year popover),
// the paging arrows, "Today" while another day is selected, the week/month switch; below,
// a strip of weeks or a panel of months, each a pager that snaps one page at a time with
// its page bound both ways to the navigator's. CalendarNavigatorState holds the state and
// the date arithmetic, and makes every text drawn here.
//   CalendarNavigator { nav: hub.navigator; markers: hub; darkMode: page.darkMode; width: … }
Item {
    id: navigator

    // The navigator's state.
    required property CalendarNavigatorState nav
    // Gives `markersForDay(julianDay)` (a list of colours) and `markersRevision`.
    property var markers: null
    property bool darkMode: true
    property var vm: null

    readonly property color primary: darkMode ? "white" : "black"
    readonly property color secondary: darkMode ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(0, 0, 0, 0.55)
    readonly property color grey: "#8e8e93"
    readonly property color windowBackground: darkMode ? "#1e1e1e" : "#ececec"
    readonly property color secondaryFill: darkMode ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(0, 0, 0, 0.16)
    readonly property color red: "#ff453a"

    function withOpacity(c, alpha) { return Qt.rgba(c.r, c.g, c.b, c.a * alpha) }
    // The week cells' fills, worked out once for every cell.
    readonly property color cellFill: withOpacity(secondaryFill, 0.55)
    readonly property color cellFillHover: withOpacity(secondaryFill, 0.9)
    readonly property color todayTint: withOpacity(red, 0.14)
    function dots(jd) {
        if (!markers || markers.markersRevision < 0)
            return []
        return markers.markersForDay(jd)
    }

    implicitWidth: 400
    implicitHeight: content.implicitHeight

    // The keys page the navigator once it has the keyboard: a click anywhere in it gives it
    // the keyboard (the panel takes the keyboard from the desktop only then).
    activeFocusOnTab: true
    Keys.onPressed: (event) => { event.accepted = navigator.nav.handleKey(event.key, event.modifiers) }
    function takeKeys() {
        if (!navigator.activeFocus)
            navigator.forceActiveFocus(Qt.MouseFocusReason)
        navigator.nav.takeKeyboard()
    }

    Connections {
        target: navigator.nav
        function onPopoverActiveChanged(active) { if (navigator.vm) navigator.vm.isBatteryPopoverActive = active }
    }

    component CapsuleButton: Rectangle {
        id: capsule
        property alias label: capsuleText.text
        property color textColor: navigator.secondary
        property int fontSize: 10
        property string tip: ""
        signal clicked()
        implicitWidth: capsuleText.implicitWidth + 18
        implicitHeight: 22
        radius: height / 2
        Text {
            id: capsuleText
            anchors.centerIn: parent
            color: capsule.textColor
            textFormat: Text.PlainText
            font.family: "Geist"
            font.weight: Font.DemiBold
            font.pixelSize: capsule.fontSize
        }
        MouseArea {
            id: capsuleMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: capsule.clicked()
        }
        ToolTip.visible: tip.length > 0 && capsuleMouse.containsMouse
        ToolTip.text: tip
        ToolTip.delay: 500
    }

    // The day's dots; without any it keeps its place (a positioner skips an empty item),
    // so that cells with and without dots line up.
    component Dots: Row {
        property var colors: []
        spacing: 2
        height: 4
        width: Math.max(1, implicitWidth)
        Repeater {
            model: parent.colors
            Rectangle { required property var modelData; width: 4; height: 4; radius: 2; color: modelData }
        }
    }

    Column {
        id: content
        width: parent.width
        spacing: 6

        // ---- header ---------------------------------------------------------------------------
        RowLayout {
            id: header
            width: parent.width
            height: 24
            spacing: 6

            // The month name rolls to the next one the way the anchor moved, on the header's spring.
            Item {
                id: monthTitle
                objectName: "navigatorTitle"
                readonly property alias text: monthTitleText.text
                implicitWidth: monthTitleText.implicitWidth
                implicitHeight: monthTitleText.implicitHeight
                NumericText {
                    id: monthTitleText
                    anchors.verticalCenter: parent.verticalCenter
                    text: navigator.nav.monthTitle
                    countsDown: navigator.nav.anchorMovedBack
                    response: 0.5
                    dampingFraction: 1.0
                    color: navigator.primary
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 13
                }
                MouseArea {
                    id: titleMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: navigator.nav.toggleYearPicker()
                }
                ToolTip.visible: titleMouse.containsMouse
                ToolTip.text: "Change month"
                ToolTip.delay: 500
            }
            Rectangle {
                id: yearButton
                objectName: "navigatorYear"
                implicitWidth: yearRow.implicitWidth + 14
                implicitHeight: 20
                radius: 10
                color: navigator.withOpacity(navigator.primary, 0.06)
                // The rolling digits stay inside the capsule (the popover is drawn above, unclipped).
                clip: true
                Row {
                    id: yearRow
                    anchors.centerIn: parent
                    spacing: 3
                    NumericText {
                        id: yearText
                        objectName: "navigatorYearText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: navigator.nav.yearText
                        countsDown: navigator.nav.anchorMovedBack
                        response: 0.5
                        dampingFraction: 1.0
                        color: navigator.secondary
                        font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 11
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.down"; size: 7; color: navigator.secondary
                    }
                }
                MouseArea {
                    id: yearMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: navigator.nav.toggleYearPicker()
                }
                ToolTip.visible: yearMouse.containsMouse && !picker.visible
                ToolTip.text: "Change month and year"
                ToolTip.delay: 500

                // The month-and-year popover, under the year button.
                Popup {
                    id: picker
                    objectName: "navigatorPicker"
                    // Centred under the button, but never past the navigator's edges: the panel
                    // draws nothing outside its outline.
                    x: Math.round(Math.max(-yearButton.x, Math.min((yearButton.width - width) / 2,
                                                                   navigator.width - yearButton.x - width)))
                    y: yearButton.height + 6
                    width: pickerContent.implicitWidth + 2 * padding
                    height: 216
                    visible: navigator.nav.showYearPicker
                    onAboutToShow: pickerContent.active = true
                    onClosed: navigator.nav.showYearPicker = false
                    // The keys stay with the navigator, which closes it on Escape.
                    closePolicy: Popup.CloseOnPressOutsideParent
                    padding: 8
                    // The chips and rows follow the pointer only once the popover stands in
                    // place: while it opens, one could keep a hover it never had.
                    background: Rectangle {
                        radius: 12
                        color: navigator.darkMode ? "#2a2a2c" : "#f4f4f4"
                        border.color: navigator.withOpacity(navigator.primary, 0.12)
                    }
                    // Its chips and years are made when it is first shown, not with the page.
                    Loader {
                        id: pickerContent
                        active: false
                        sourceComponent: pickerComponent
                    }
                }
                Component {
                    id: pickerComponent
                    Row {
                        id: pickerRow
                        spacing: 0
                        Grid {
                            columns: 3
                            columnSpacing: 4
                            rowSpacing: 4
                            Repeater {
                                model: navigator.nav.monthChipTitles
                                Rectangle {
                                    id: chip
                                    required property var modelData
                                    required property int index
                                    objectName: "monthChip" + (index + 1)
                                    readonly property bool selected: index + 1 === navigator.nav.anchorMonth
                                    width: 44; height: 28; radius: 6
                                    color: selected ? navigator.red
                                                    : (chipMouse.containsMouse ? navigator.withOpacity(navigator.primary, 0.08) : "transparent")
                                    Text {
                                        anchors.centerIn: parent
                                        text: chip.modelData
                                        textFormat: Text.PlainText
                                        font.family: "Geist"; font.pixelSize: 11
                                        font.weight: chip.selected ? Font.DemiBold : Font.Normal
                                        color: chip.selected ? "white" : navigator.primary
                                    }
                                    MouseArea {
                                        id: chipMouse
                                        anchors.fill: parent
                                        hoverEnabled: picker.opened
                                        onClicked: navigator.nav.selectMonth(chip.index + 1)
                                    }
                                }
                            }
                        }
                        Item {
                            width: 17; height: 200
                            Rectangle {
                                anchors.centerIn: parent
                                width: 1; height: 184
                                color: navigator.withOpacity(navigator.primary, 0.12)
                            }
                        }
                        ListView {
                            id: yearList
                            width: 110
                            height: 200
                            clip: true
                            spacing: 1
                            boundsBehavior: Flickable.StopAtBounds
                            model: navigator.nav.selectableYears
                            function centreAnchorYear() {
                                positionViewAtIndex(navigator.nav.anchorYear - navigator.nav.selectableYears[0], ListView.Center)
                            }
                            Component.onCompleted: centreAnchorYear()
                            Connections {
                                target: picker
                                function onOpened() { yearList.centreAnchorYear() }
                            }
                            delegate: Rectangle {
                                id: yearRowItem
                                required property var modelData
                                readonly property bool selected: modelData === navigator.nav.anchorYear
                                x: 5
                                width: yearList.width - 10
                                height: 24
                                radius: 6
                                color: yearRowMouse.containsMouse ? navigator.withOpacity(navigator.primary, 0.08) : "transparent"
                                Text {
                                    x: 9
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: String(yearRowItem.modelData)
                                    font.family: "Geist"; font.pixelSize: 12
                                    font.weight: yearRowItem.selected ? Font.DemiBold : Font.Normal
                                    color: navigator.primary
                                }
                                Symbol {
                                    visible: yearRowItem.selected
                                    anchors.right: parent.right
                                    anchors.rightMargin: 9
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "checkmark"; size: 10; color: navigator.red
                                }
                                MouseArea {
                                    id: yearRowMouse
                                    anchors.fill: parent
                                    hoverEnabled: picker.opened
                                    onClicked: navigator.nav.selectYear(yearRowItem.modelData)
                                }
                            }
                        }
                    }
                }
            }
            Repeater {
                model: [{ symbol: "chevron.left", delta: -1, name: "navigatorPrevious" },
                        { symbol: "chevron.right", delta: 1, name: "navigatorNext" }]
                Rectangle {
                    id: arrow
                    required property var modelData
                    objectName: modelData.name
                    implicitWidth: 22; implicitHeight: 22; radius: 11
                    color: navigator.withOpacity(navigator.primary, 0.06)
                    Symbol { anchors.centerIn: parent; name: arrow.modelData.symbol; color: navigator.secondary; size: 10 }
                    MouseArea {
                        id: arrowMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: navigator.nav.step(arrow.modelData.delta)
                    }
                    ToolTip.visible: arrowMouse.containsMouse
                    ToolTip.text: arrow.modelData.delta < 0 ? navigator.nav.previousTooltip : navigator.nav.nextTooltip
                    ToolTip.delay: 500
                }
            }
            Item { Layout.fillWidth: true; implicitHeight: 1 }
            CapsuleButton {
                id: todayCapsule
                objectName: "navigatorToday"
                readonly property bool shown: !navigator.nav.selectedIsToday
                label: "Today"
                textColor: navigator.red
                color: navigator.withOpacity(navigator.red, 0.12)
                // Grows in from 0.9 with a fade while another day is selected.
                opacity: shown ? 1 : 0
                scale: shown ? 1 : 0.9
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.2, 1.0); easing: Spring.easing(0.2, 1.0) } }
                Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.2, 1.0); easing: Spring.easing(0.2, 1.0) } }
                onClicked: navigator.nav.jumpToToday()
            }
            Rectangle {
                id: modeSwitch
                implicitWidth: modeRow.implicitWidth + 4
                implicitHeight: 22
                radius: 11
                color: navigator.withOpacity(navigator.primary, 0.06)
                Row {
                    id: modeRow
                    anchors.centerIn: parent
                    spacing: 2
                    Repeater {
                        model: [{ title: "Week", mode: "week" }, { title: "Month", mode: "month" }]
                        CapsuleButton {
                            required property var modelData
                            objectName: "navigatorMode-" + modelData.mode
                            height: 18
                            label: modelData.title
                            color: navigator.nav.mode === modelData.mode ? navigator.primary : "transparent"
                            textColor: navigator.nav.mode === modelData.mode ? navigator.windowBackground : navigator.secondary
                            onClicked: navigator.nav.setMode(modelData.mode)
                        }
                    }
                }
            }
        }

        // ---- the week strip: one page per week --------------------------------------------------
        ListView {
            id: weekPager
            objectName: "weekPager"
            visible: navigator.nav.mode === "week"
            opacity: visible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.25, 1.0) } }
            width: parent.width
            height: visible ? 62 : 0
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: Spring.durationMs(0.5, 1.0)
            boundsBehavior: Flickable.StopAtBounds
            flickDeceleration: 4000
            clip: true
            reuseItems: true
            cacheBuffer: 0
            model: navigator.nav.weekPageMax - navigator.nav.weekPageMin + 1
            currentIndex: navigator.nav.weekPage - navigator.nav.weekPageMin
            // The page the user settled on becomes the navigator's; a move the navigator made
            // itself (a key, "Today") is already its own, and may be overtaken by the next one.
            property bool userMoved: false
            onMovementStarted: {
                userMoved = dragging || flicking
                pagesWanted = true
            }
            onMovementEnded: {
                if (userMoved)
                    navigator.nav.weekPage = currentIndex + navigator.nav.weekPageMin
                userMoved = false
            }
            // Only the shown page has its days until the strip first moves: the page the pager
            // lays out before it is placed on the selection (its first, in 1950) stays empty.
            property bool placed: false
            property bool pagesWanted: false
            onCurrentIndexChanged: if (placed) pagesWanted = true
            Component.onCompleted: {
                positionViewAtIndex(navigator.nav.weekPage - navigator.nav.weekPageMin, ListView.Beginning)
                placed = true
            }
            delegate: Item {
                id: weekPage
                required property int index
                readonly property bool drawn: weekPager.pagesWanted || index === weekPager.currentIndex
                readonly property var cells: drawn ? navigator.nav.weekCells(index + navigator.nav.weekPageMin) : []
                // Never zero wide: a pager laid out before its width arrives would build every page.
                width: Math.max(1, weekPager.width)
                height: weekPager.height
                Row {
                    anchors.fill: parent
                    spacing: 4
                    Repeater {
                        model: weekPage.cells
                        // A cell is drawn with few items: its texts and its round placed by
                        // hand, its dots three at most, shown as needed.
                        Rectangle {
                            id: cell
                            required property var modelData
                            objectName: "weekCell"
                            readonly property bool selected: navigator.nav.selectedDate, navigator.nav.isSelectedDay(modelData.jd)
                            readonly property bool today: modelData.today
                            readonly property var dotColors: navigator.dots(modelData.jd)
                            width: (weekPage.width - 24) / 7
                            height: weekPage.height
                            radius: 12
                            color: cellMouse.containsMouse && !selected ? navigator.cellFillHover : navigator.cellFill
                            // The weekday, the day's round and the dots, 3 apart, centred as a column.
                            readonly property real contentTop: Math.round((height - (weekdayText.implicitHeight + 3 + 22 + 3 + 4)) / 2)
                            Text {
                                id: weekdayText
                                x: Math.round((cell.width - width) / 2)
                                y: cell.contentTop
                                text: cell.modelData.weekday
                                textFormat: Text.PlainText
                                font.family: "Geist"; font.pixelSize: 9
                                color: cell.today ? navigator.red : (cell.selected ? navigator.primary : navigator.grey)
                            }
                            Rectangle {
                                x: Math.round((cell.width - 22) / 2)
                                y: cell.contentTop + weekdayText.implicitHeight + 3
                                width: 22; height: 22; radius: 11
                                color: cell.selected ? (cell.today ? navigator.red : navigator.primary)
                                                     : (cell.today ? navigator.todayTint : "transparent")
                                Text {
                                    objectName: "dayNumber"
                                    anchors.centerIn: parent
                                    text: cell.modelData.day
                                    textFormat: Text.PlainText
                                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 11
                                    color: cell.selected ? (cell.today ? "white" : navigator.windowBackground)
                                                         : (cell.today ? navigator.red : navigator.primary)
                                }
                            }
                            Item {
                                readonly property int count: Math.min(3, cell.dotColors.length)
                                x: Math.round((cell.width - Math.max(1, count * 6 - 2)) / 2)
                                y: cell.contentTop + weekdayText.implicitHeight + 3 + 22 + 3
                                Rectangle { visible: parent.count > 0; width: 4; height: 4; radius: 2; color: visible ? cell.dotColors[0] : "transparent" }
                                Rectangle { visible: parent.count > 1; x: 6; width: 4; height: 4; radius: 2; color: visible ? cell.dotColors[1] : "transparent" }
                                Rectangle { visible: parent.count > 2; x: 12; width: 4; height: 4; radius: 2; color: visible ? cell.dotColors[2] : "transparent" }
                            }
                            MouseArea {
                                id: cellMouse
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: navigator.nav.selectJulianDay(cell.modelData.jd)
                            }
                        }
                    }
                }
            }
        }

        // ---- the month panel: weekday header and one page per month ---------------------------
        Rectangle {
            id: monthPanel
            objectName: "monthPanel"
            visible: navigator.nav.mode === "month"
            opacity: visible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.25, 1.0) } }
            width: parent.width
            height: visible ? monthColumn.implicitHeight + 16 : 0
            radius: 12
            color: navigator.withOpacity(navigator.secondaryFill, 0.55)
            Column {
                id: monthColumn
                x: 8; y: 8
                width: parent.width - 16
                spacing: 4
                Row {
                    objectName: "weekdayHeader"
                    width: parent.width
                    Repeater {
                        model: navigator.nav.weekdaySymbols
                        Text {
                            required property var modelData
                            width: monthColumn.width / 7
                            horizontalAlignment: Text.AlignHCenter
                            text: modelData
                            textFormat: Text.PlainText
                            font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                            color: navigator.grey
                        }
                    }
                }
                ListView {
                    id: monthPager
                    objectName: "monthPager"
                    width: parent.width
                    height: 6 * 27 + 5 * 2
                    orientation: ListView.Horizontal
                    snapMode: ListView.SnapOneItem
                    highlightRangeMode: ListView.StrictlyEnforceRange
                    highlightMoveDuration: Spring.durationMs(0.5, 1.0)
                    boundsBehavior: Flickable.StopAtBounds
                    flickDeceleration: 4000
                    clip: true
                    cacheBuffer: 0
                    // No month pages while the week strip shows: made when the month panel is.
                    model: monthPanel.visible ? navigator.nav.monthPageMax - navigator.nav.monthPageMin + 1 : 0
                    currentIndex: navigator.nav.monthPage - navigator.nav.monthPageMin
                    property bool userMoved: false
                    onMovementStarted: userMoved = dragging || flicking
                    onMovementEnded: {
                        if (userMoved)
                            navigator.nav.monthPage = currentIndex + navigator.nav.monthPageMin
                        userMoved = false
                    }
                    function showMonthPage() {
                        if (count === 0)
                            return
                        // The model came anew: the page follows the navigator's again.
                        currentIndex = Qt.binding(() => navigator.nav.monthPage - navigator.nav.monthPageMin)
                        positionViewAtIndex(currentIndex, ListView.Beginning)
                    }
                    onCountChanged: showMonthPage()
                    Component.onCompleted: showMonthPage()
                    delegate: Grid {
                        id: grid
                        required property int index
                        width: Math.max(1, monthPager.width)
                        columns: 7
                        rowSpacing: 2
                        Repeater {
                            model: navigator.nav.monthCells(grid.index + navigator.nav.monthPageMin)
                            Item {
                                id: mcell
                                required property var modelData
                                objectName: "monthCell"
                                readonly property bool selected: navigator.nav.selectedDate, navigator.nav.isSelectedDay(modelData.jd)
                                readonly property bool today: modelData.today
                                width: monthPager.width / 7
                                height: 27
                                opacity: modelData.inMonth ? 1 : 0.35
                                Column {
                                    anchors.centerIn: parent
                                    spacing: 1
                                    Rectangle {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        width: 22; height: 22; radius: 11
                                        color: mcell.selected ? (mcell.today ? navigator.red : navigator.primary)
                                             : (mcell.today ? navigator.withOpacity(navigator.red, 0.14)
                                             : (mMouse.containsMouse ? navigator.withOpacity(navigator.primary, 0.07) : "transparent"))
                                        Text {
                                            objectName: "dayNumber"
                                            anchors.centerIn: parent
                                            text: mcell.modelData.day
                                            textFormat: Text.PlainText
                                            font.family: "Geist"; font.pixelSize: 11
                                            font.weight: mcell.today || mcell.selected ? Font.DemiBold : Font.Normal
                                            color: mcell.selected ? (mcell.today ? "white" : navigator.windowBackground)
                                                                  : (mcell.today ? navigator.red : navigator.primary)
                                        }
                                    }
                                    Dots {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        colors: navigator.dots(mcell.modelData.jd)
                                    }
                                }
                                MouseArea {
                                    id: mMouse
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    onClicked: navigator.nav.selectJulianDay(mcell.modelData.jd)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // Sees every press in the navigator and lets it through to what is under it.
    MouseArea {
        anchors.fill: parent
        z: 100
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: (mouse) => { navigator.takeKeys(); mouse.accepted = false }
    }
}
