import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The top strip of a notch window: the greeting alone while it runs; otherwise a top row
// (the power event, the inline HUD, a live activity, the idle face's space, the plain
// closed notch, or the header row while open) and, while a sneak peek shows, a second row
// under it. Which row shows and at which size is ClosedNotchModel's; this file places them.
// Its implicit size is the size of what it shows.
//   ClosedNotchContent { vm: window's view model; isHovering: …; gestureProgress: … }
Item {
    id: closed

    property var vm: null
    // The root view's hover and swipe state (the inline HUD, the header's fade and the
    // inline music form follow them).
    property bool isHovering: false
    property real gestureProgress: 0
    // Whether the header row is drawn here while open. A view that draws its open panel's
    // own header (and hides this strip while open) says no: for a moment at each opening
    // the model is open before the strip is hidden, and the row would be built for nothing.
    property bool showsHeaderRow: true
    readonly property alias model: closedModel

    readonly property real rowSpacing: 8
    readonly property Item currentTopRow: topRowSlot(closedModel.topRow, closedModel.standardMusic)
    readonly property real topRowWidth: currentTopRow ? currentTopRow.contentWidth : 0
    readonly property real topRowHeight: currentTopRow ? currentTopRow.contentHeight : closedModel.closedHeight
    readonly property bool hasSneakRow: closedModel.sneakRow !== "none"

    implicitWidth: closedModel.greeting ? greeting.contentWidth : topRowWidth
    implicitHeight: closedModel.greeting
                    ? greeting.contentHeight
                    : topRowHeight + (hasSneakRow ? rowSpacing + sneakRow.implicitHeight : 0)

    ClosedNotchModel {
        id: closedModel
        vm: closed.vm
        isHovering: closed.isHovering
        gestureProgress: closed.gestureProgress
    }

    function topRowSlot(row, standardMusic) {
        switch (row) {
        case "battery": return batteryRow
        case "inlineHUD": return inlineHUD
        case "message": return message
        case "taskFocus": return taskFocus
        case "timers": return timers
        case "music": return standardMusic ? standardMusicRow : inlineMusicRow
        case "quibPeek": return quibPeek
        case "plain": return plain
        case "header": return header
        }
        return null
    }

    // The rows and peeks that draw more than a shape are files of their own, loaded by address
    // with the model as their `notch` when they first show: this file does not compile them
    // (nor what they build on) before the notch's first frame.
    readonly property string viewFolder: "qrc:/qt/qml/Tindral/Duviv/"

    // One row's place: loaded while shown (and while it fades out), centred at the top.
    // `fade` fades it in and out; `scaleFade` also scales it from and to 0.9 about its centre.
    component RowSlot: Item {
        id: slot
        property bool shown: false
        property bool fade: false
        property bool scaleFade: false
        property real areaWidth: 0
        property alias sourceComponent: loader.sourceComponent
        // Or a file of this folder, made with the model as its `notch` and `viewProperties`.
        property string view: ""
        property var viewProperties: ({})
        // A feature's activity: its view comes from the feature and takes the notch's sizes.
        property string activity: ""
        readonly property Item item: loader.item
        readonly property real contentWidth: loader.item ? loader.item.implicitWidth : 0
        readonly property real contentHeight: loader.item ? loader.item.implicitHeight : 0
        readonly property bool animated: fade || scaleFade

        x: (areaWidth - width) / 2
        y: 0
        width: contentWidth
        height: contentHeight
        opacity: shown ? 1 : 0
        scale: shown || !scaleFade ? 1 : 0.9
        visible: opacity > 0
        Behavior on opacity {
            enabled: slot.animated
            NumberAnimation { duration: Spring.durationMs(0.5, 1.0); easing: Spring.easing(0.5, 1.0) }
        }
        Behavior on scale {
            enabled: slot.scaleFade
            NumberAnimation { duration: Spring.durationMs(0.5, 1.0); easing: Spring.easing(0.5, 1.0) }
        }
        Loader {
            id: loader
            active: slot.shown || slot.visible
            source: slot.activity !== "" ? closedModel.activityUrl(slot.activity) : ""
            onLoaded: {
                if (slot.activity !== "" && item.hasOwnProperty("notch"))
                    item.notch = closedModel
            }
        }
        Component.onCompleted: {
            if (slot.view !== "")
                loader.setSource(closed.viewFolder + slot.view, Object.assign({notch: closedModel}, slot.viewProperties))
        }
    }

    // ---- the greeting ----
    RowSlot {
        id: greeting
        objectName: "greetingRow"
        areaWidth: closed.width
        shown: closedModel.greeting
        view: "ClosedGreetingRow.qml"
    }

    // ---- top row ----
    RowSlot {
        id: batteryRow
        objectName: "batteryRow"
        areaWidth: closed.width
        shown: closedModel.topRow === "battery"
        sourceComponent: Item {
            implicitWidth: status.implicitWidth + closedModel.batteryBlockWidth + closedModel.batterySlotWidth
            implicitHeight: closedModel.closedHeight
            Text {
                id: status
                anchors.verticalCenter: parent.verticalCenter
                text: closedModel.battery.statusText
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 13
                maximumLineCount: 1
            }
            Rectangle {
                x: status.implicitWidth
                width: closedModel.batteryBlockWidth
                height: closedModel.closedHeight
                color: "black"
            }
            Item {
                x: status.implicitWidth + closedModel.batteryBlockWidth
                width: closedModel.batterySlotWidth
                height: closedModel.closedHeight
                // The battery view by address: the closed notch's own file does not compile
                // it (nor the controls it uses) before the notch's first frame.
                Loader {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/qt/qml/Tindral/Hud/VessaBatteryView.qml"
                    onLoaded: {
                        item.batteryWidth = Qt.binding(() => closedModel.batteryViewWidth)
                        item.isCharging = Qt.binding(() => closedModel.battery.isCharging)
                        item.isInLowPowerMode = Qt.binding(() => closedModel.battery.isInLowPowerMode)
                        item.isPluggedIn = Qt.binding(() => closedModel.battery.isPluggedIn)
                        item.levelBattery = Qt.binding(() => closedModel.battery.levelBattery)
                        item.maxCapacity = 0
                        item.timeToFullCharge = 0
                        item.isForNotification = true
                    }
                }
            }
        }
    }

    RowSlot {
        id: inlineHUD
        objectName: "inlineHUDRow"
        areaWidth: closed.width
        shown: closedModel.topRow === "inlineHUD"
        fade: true
        view: "ClosedInlineHUDRow.qml"
    }

    RowSlot {
        id: message
        objectName: "messageRow"
        areaWidth: closed.width
        shown: closedModel.topRow === "message"
        scaleFade: true
        activity: "message"
    }

    RowSlot {
        id: taskFocus
        objectName: "taskFocusRow"
        areaWidth: closed.width
        shown: closedModel.topRow === "taskFocus"
        scaleFade: true
        activity: "taskFocus"
    }

    RowSlot {
        id: timers
        objectName: "timersRow"
        areaWidth: closed.width
        shown: closedModel.topRow === "timers"
        scaleFade: true
        activity: "timers"
    }

    RowSlot {
        id: standardMusicRow
        objectName: "musicRow"
        areaWidth: closed.width
        shown: closedModel.topRow === "music" && closedModel.standardMusic
        scaleFade: true
        view: "ClosedMusicRow.qml"
        viewProperties: ({inlineForm: false})
    }

    RowSlot {
        id: inlineMusicRow
        objectName: "inlineMusicRow"
        areaWidth: closed.width
        shown: closedModel.topRow === "music" && !closedModel.standardMusic
        view: "ClosedMusicRow.qml"
        viewProperties: ({inlineForm: true})
    }

    // The space the root view draws the idle face into.
    RowSlot {
        id: quibPeek
        objectName: "quibPeekRow"
        areaWidth: closed.width
        shown: closedModel.topRow === "quibPeek"
        sourceComponent: Item {
            implicitWidth: closedModel.quibStripWidth
            implicitHeight: closedModel.closedHeight
        }
    }

    // The plain closed notch.
    RowSlot {
        id: plain
        objectName: "plainRow"
        areaWidth: closed.width
        shown: closedModel.topRow === "plain"
        sourceComponent: Item {
            implicitWidth: closedModel.plainStripWidth
            implicitHeight: closedModel.closedHeight
        }
    }

    // The header row, while open (only when this strip is shown at all).
    RowSlot {
        id: header
        objectName: "headerRow"
        areaWidth: closed.width
        shown: closedModel.topRow === "header" && closed.visible && closed.showsHeaderRow
        sourceComponent: Item {
            implicitWidth: closed.width
            implicitHeight: closedModel.headerHeight
            opacity: closedModel.headerOpacity
            // By address, as above.
            Loader {
                anchors.fill: parent
                source: "qrc:/qt/qml/Tindral/Duviv/OpenHeader.qml"
                onLoaded: item.vm = Qt.binding(() => closed.vm)
            }
        }
    }

    // ---- sneak row ----
    Item {
        id: sneakRow
        objectName: "sneakRow"
        visible: closed.hasSneakRow && !closedModel.greeting
        x: 0
        y: closed.topRowHeight + closed.rowSpacing
        width: closed.width
        implicitHeight: indicatorLoader.visible && indicatorLoader.item ? indicatorLoader.item.implicitHeight
                        : sneakLoader.item ? sneakLoader.item.implicitHeight : 0
        height: implicitHeight

        // The system indicator is made ahead, in pieces between frames, and kept: the first
        // level change then only shows it. Asked for before it is ready, it is finished at once.
        Loader {
            id: indicatorLoader
            width: parent.width
            visible: closedModel.sneakRow === "systemIndicator"
            active: visible || closedModel.prepareIndicator
            asynchronous: !sneakRow.visible || !visible
            Component.onCompleted: setSource(closed.viewFolder + "ClosedIndicatorPeek.qml", {notch: closedModel})
            // Asked for while its file was still being read, the row is made at once, then
            // without the properties above.
            onLoaded: {
                if (!item.notch)
                    item.notch = closedModel
                closedModel.indicatorMade()
            }
        }
        Loader {
            id: sneakLoader
            width: parent.width
            active: sneakRow.visible
            sourceComponent: {
                switch (closedModel.sneakRow) {
                case "wellness": return wellnessPeek
                case "task": return taskPeek
                case "music": return musicPeek
                }
                return null
            }
        }
    }

    Component {
        id: wellnessPeek
        Item {
            implicitHeight: (wellness.item ? wellness.item.implicitHeight : 0) + 10
            // The home page's peek, which the home page registers (the notch does not build on home).
            Loader {
                id: wellness
                width: parent.width
                source: closedModel.viewUrl("wellnessPeek")
                onLoaded: item.icon = Qt.binding(function() { return closedModel.sneakIcon })
            }
        }
    }

    Component {
        id: taskPeek
        Loader {
            Component.onCompleted: setSource(closed.viewFolder + "ClosedTaskPeek.qml", {notch: closedModel})
        }
    }

    Component {
        id: musicPeek
        Loader {
            source: closed.viewFolder + "MusicLiveActivityPeek.qml"
        }
    }
}
