import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Home

// The home page: the search field, the Now Playing and Next Up cards side by side (the
// second as tall as the first), today's tasks, and the quick access tiles with the status
// row beside the thought of the day (or alone). Files, links and text dropped on it go to
// the shelf, with a dashed overlay while a drag hovers and a toast afterwards.
// HomePageController does the appear and disappear work, the background task and the toast.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    // False while the page is kept hidden. The search field and the tasks card are let go when
    // it is hidden and made anew, still hidden, on the next turn of the event loop: a reopening
    // finds them fresh (empty, unfocused, on their first tab) without making them in its frames.
    // Only when the user may have changed them (`touched`): otherwise they are fresh already.
    property bool pageShown: true
    property bool remade: true
    readonly property bool made: remade || isDuvivMeasuring
    onPageShownChanged: {
        if (pageShown) {
            remade = true
            return
        }
        if (touched.seen) {
            remade = false
            Qt.callLater(page.remake)
        }
    }
    // (Forgetting the input once they are made: letting the focused field go moves the focus.)
    function remake() {
        remade = true
        touched.reset()
    }
    InputWitness { id: touched; target: page }
    // What the search field and the tasks card are made from (empty without that feature).
    // Their loaders read these, not their own source, which they announce again as they load.
    readonly property url searchSource: home.componentUrl("Tindral/Home", "HomeSearchField")
    readonly property url tasksSource: home.componentUrl("Tindral/Tasks", "TasksCard")

    readonly property alias controller: home
    // The Now Playing card's last measured height (above 0 only).
    property real homeTopRowHeight: 0
    // What the Next Up card is given: the height above, followed with the page's spring
    // (response 0.5 s, damping fraction 1) once there is a first height.
    property real shownTopRowHeight: homeTopRowHeight
    Behavior on shownTopRowHeight {
        enabled: page.shownTopRowHeight > 0
        NumberAnimation { duration: Spring.durationMs(0.5, 1.0); easing: Spring.easing(0.5, 1.0) }
    }

    implicitWidth: 568
    implicitHeight: column.implicitHeight + 6

    HomePageController {
        id: home
        shown: !page.isDuvivMeasuring && page.pageShown
    }
    ProtoStyle { id: ps; darkMode: page.darkMode }

    Column {
        id: column
        x: 8
        width: Math.max(0, page.width - 16)
        spacing: 8

        Loader {
            id: search
            z: 3
            width: parent.width
            source: page.searchSource
            active: page.made && page.searchSource.toString().length > 0
            onLoaded: {
                const values = { placement: "homeHero", query: "", highlighted: 0, rowHeight: 25,
                                 maxVisibleRows: 4, darkMode: page.darkMode,
                                 coordinator: page.vm ? page.vm.coordinator : null }
                for (const name in values) {
                    if (name in item)
                        item[name] = values[name]
                }
            }
        }

        Item {
            id: topRow
            objectName: "topRow"
            width: parent.width
            height: Math.max(nowPlaying.height, nextUpCard.height)

            NowPlayingCard {
                id: nowPlaying
                width: Math.max(0, topRow.width - nextUpCard.width - 8)
                height: implicitHeight
                darkMode: page.darkMode
                active: !page.isDuvivMeasuring
                onHeightChanged: if (height > 0) page.homeTopRowHeight = height
            }
            NextUpCard {
                id: nextUpCard
                objectName: "nextUpCard"
                x: nowPlaying.width + 8
                rowHeight: page.shownTopRowHeight
                darkMode: page.darkMode
                active: !page.isDuvivMeasuring
            }
        }

        // Today's tasks (the focus sessions' card).
        Loader {
            id: tasks
            width: parent.width
            source: page.tasksSource
            active: page.made && home.showTasks && page.tasksSource.toString().length > 0
            visible: active
            onLoaded: item.primary = Qt.binding(function() { return page.darkMode ? "white" : "black" })
        }

        // The quick access tiles and the status row, beside the thought of the day when it is on.
        Item {
            id: lower
            width: parent.width
            height: home.showThought ? Math.max(leftStack.height, thought.item ? thought.item.implicitHeight : 0)
                                     : leftStack.height
            Column {
                id: leftStack
                // Beside the thought card: the tiles' own width; alone: the page's.
                width: home.showThought ? quickAccess.width : lower.width
                spacing: home.showThought ? 6 : 8
                Loader {
                    id: quickAccess
                    source: home.componentUrl("Tindral/Home", "HomeQuickAccessRow")
                    active: source.toString().length > 0
                    onLoaded: {
                        if ("tooltipKey" in item) item.tooltipKey = tooltipKey
                        if ("columns" in item) item.columns = 2
                    }
                }
                Loader {
                    id: statusRow
                    objectName: "homeStatusRow"
                    width: leftStack.width
                    // An empty row leaves no gap (nor the stack's spacing) under the tiles.
                    visible: item !== null && item.implicitHeight > 0
                    source: home.componentUrl("Tindral/Home", "HomeStatusRow")
                    active: source.toString().length > 0
                    onLoaded: {
                        if ("compact" in item) item.compact = Qt.binding(() => home.showThought)
                        if ("showChips" in item) item.showChips = Qt.binding(() => home.showStatusChips)
                        if ("showCPU" in item) item.showCPU = Qt.binding(() => home.showCPU)
                    }
                }
            }
            Loader {
                id: thought
                x: leftStack.width + 8
                width: Math.max(0, lower.width - x)
                source: home.componentUrl("Tindral/Home", "HomeThoughtCard")
                active: home.showThought && source.toString().length > 0
            }
        }
    }

    // The quick access tiles' tooltips, drawn over the whole page.
    DockTooltipKey { id: tooltipKey; overlay: page }
    DockTooltipView {
        anchors.fill: parent
        z: 6
        key: tooltipKey
    }

    // Drops: files, links and text go to the shelf as they are.
    DropArea {
        anchors.fill: parent
        onEntered: (drag) => {
            if (page.vm) page.vm.dropZoneTargeting = true
            home.setDropHover(true)
            drag.accepted = home.shelfEnabled
        }
        onExited: {
            if (page.vm) page.vm.dropZoneTargeting = false
            home.setDropHover(false)
        }
        onDropped: (drop) => {
            if (page.vm) page.vm.dropZoneTargeting = false
            if (!home.dropEvent(drop)) {
                drop.accepted = false
                return
            }
            if (page.vm) page.vm.dropEvent = true
            drop.acceptProposedAction()
        }
    }

    // "Drop to add to Shelf" while a drag the shelf takes hovers.
    Item {
        id: dropOverlay
        objectName: "dropOverlay"
        x: 8
        width: Math.max(0, page.width - 16)
        height: Math.max(0, page.height - 6)
        z: 4
        enabled: false
        readonly property bool shown: home.dropTargeted
                                      || (page.vm && page.vm.generalDropTargeting && home.shelfEnabled)
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.5, 1.0); easing: Spring.easing(0.5, 1.0) } }

        // Its content is made while it shows (the dashed outline is a shape, costly to make).
        Loader {
            anchors.fill: parent
            active: dropOverlay.visible
            sourceComponent: Item {
                Rectangle {
                    anchors.fill: parent
                    radius: 14
                    color: page.darkMode ? Qt.rgba(0.1, 0.1, 0.1, 0.85) : Qt.rgba(0.95, 0.95, 0.95, 0.85)
                }
                DashedOutline {
                    anchors.fill: parent
                    radius: 14
                    color: ps.withOpacity(ps.primary, 0.25)
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 6
                    Symbol {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "tray.and.arrow.down.fill"
                        color: ps.primary
                        size: 20
                    }
                    Text {
                        text: "Drop to add to Shelf"
                        font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 12
                        color: ps.primary
                    }
                }
            }
        }
    }

    // The toast after a drop: the message and "View".
    Rectangle {
        id: toast
        objectName: "shelfToast"
        z: 5
        readonly property bool shown: home.shelfToast.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        // Rises from under the page's lower edge when shown; hidden, it follows that edge
        // without a motion of its own (the page's height changes at each opening).
        property real rise: shown ? 1 : 0
        Behavior on rise { NumberAnimation { duration: Spring.durationMs(0.5, 1.0); easing: Spring.easing(0.5, 1.0) } }
        y: page.height - rise * (12 + height)
        opacity: shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.5, 1.0); easing: Spring.easing(0.5, 1.0) } }
        visible: opacity > 0
        width: (toastRow.item ? toastRow.item.implicitWidth : 0) + 24
        height: 28
        radius: 14
        color: page.darkMode ? Qt.rgba(0.17, 0.17, 0.18, 0.96) : Qt.rgba(0.97, 0.97, 0.97, 0.96)
        border.width: 0.5
        border.color: ps.withOpacity(ps.primary, 0.1)

        // Made while it shows.
        Loader {
            id: toastRow
            anchors.centerIn: parent
            active: toast.visible
            sourceComponent: Row {
                spacing: 8
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark.circle.fill"
                    color: ps.primary
                    size: 11
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: home.shelfToast
                    font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 11
                    color: ps.primary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "View"
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 11
                    color: ps.grey
                    TapHandler { onTapped: home.viewShelf() }
                }
            }
        }
    }
}
