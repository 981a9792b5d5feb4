import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Emoji

// The emoji page: the header with the status chip and the menu; the preview column beside the
// search field, the category tabs and the grid (or the empty state) with the copy toast over
// its bottom edge. State and rules live in EmojiPageModel; this file lays out and draws.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    // Its height is the header's and the body's, whatever it shows: the panel is fitted to
    // this page itself, never to a second copy built to be measured.
    readonly property bool measuresInPlace: true
    property EmojiPageModel model: ownModel

    readonly property real bodyHeight: 252
    readonly property color primary: PanelPalette.primary
    readonly property string emojiFont: "Noto Color Emoji"

    implicitWidth: 568
    implicitHeight: column.implicitHeight + 6

    EmojiPageModel { id: ownModel }

    Component.onCompleted: if (!isDuvivMeasuring) page.model.appear()
    Component.onDestruction: if (!isDuvivMeasuring) page.model.disappear()

    Connections {
        target: page.model
        function onFocusSearchRequested() { searchField.forceActiveFocus() }
        function onScrollToIndex(index) { grid.scrollToCentre(index) }
    }

    function faded(opacity) { return PanelPalette.faded(page.primary, opacity) }

    Column {
        id: column
        x: 4
        width: parent.width - 8
        spacing: 8

        ProtoHeader {
            width: parent.width
            view: "emoji"
            darkMode: page.darkMode
            trailing: Component {
                Row {
                    spacing: 6
                    // Status chip: the tab, or the number found while searching.
                    Rectangle {
                        objectName: "statusChip"
                        anchors.verticalCenter: parent.verticalCenter
                        height: 20
                        width: chipRow.implicitWidth + 16
                        radius: 10
                        color: PanelPalette.tertiaryFill
                        Behavior on width { NumberAnimation { duration: Spring.durationMs(0.5, 0.85); easing: Spring.easing(0.5, 0.85) } }
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 5
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: page.model.statusSymbol; size: 9
                                color: page.faded(0.8)
                            }
                            Text {
                                objectName: "statusText"
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.model.statusText
                                textFormat: Text.PlainText
                                color: page.faded(0.8)
                                font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                            }
                        }
                    }
                    EmojiButton {
                        anchors.verticalCenter: parent.verticalCenter
                        contentItem: Rectangle {
                            implicitWidth: 20; implicitHeight: 20; radius: 10
                            color: PanelPalette.tertiaryFill
                            Symbol { anchors.centerIn: parent; name: "ellipsis"; color: page.primary; size: 10 }
                        }
                        onClicked: page.openMenu("EmojiPageMenu.qml", "")
                    }
                }
            }
        }

        Row {
            id: body
            width: parent.width
            height: page.bodyHeight
            spacing: 10

            // Preview column.
            Item {
                id: preview
                objectName: "previewColumn"
                width: 168
                height: parent.height
                opacity: page.model.appeared ? 1 : 0
                scale: page.model.appeared ? 1 : 0.96
                Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }
                Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }

                Rectangle {
                    id: card
                    width: parent.width
                    height: 96
                    radius: 14
                    color: page.faded(0.045)
                    Rectangle {
                        anchors.centerIn: parent
                        width: 74; height: 74; radius: 37
                        color: page.faded(0.06)
                    }
                    Text {
                        id: bigEmoji
                        objectName: "previewEmoji"
                        anchors.centerIn: parent
                        text: EmojiGlyphs.drawn(page.model.previewToned)
                        textFormat: Text.PlainText
                        font.family: page.emojiFont
                        font.pixelSize: 52
                        onTextChanged: swap.restart()
                        ParallelAnimation {
                            id: swap
                            NumberAnimation { target: bigEmoji; property: "opacity"; from: 0; to: 1; duration: Spring.durationMs(0.32, 0.75); easing: Spring.easing(0.32, 0.75) }
                            NumberAnimation { target: bigEmoji; property: "scale"; from: 0.6; to: 1; duration: Spring.durationMs(0.32, 0.75); easing: Spring.easing(0.32, 0.75) }
                        }
                        SequentialAnimation {
                            id: bounce
                            NumberAnimation { target: bigEmoji; property: "scale"; to: 1.22; duration: 140; easing: Spring.easingForBounce(0.5, 0.15) }
                            NumberAnimation { target: bigEmoji; property: "scale"; to: 1.0; duration: 400; easing: Spring.easingForBounce(0.5, 0.3) }
                        }
                        property int bounces: page.model.previewBounce
                        // A pick that also changes the preview bounces it in place of the swap,
                        // which it stops where it began (faded out): shown in full again first.
                        onBouncesChanged: {
                            swap.stop()
                            bigEmoji.opacity = 1
                            bounce.restart()
                        }
                    }
                    // Favourite star.
                    EmojiButton {
                        objectName: "favoriteStar"
                        anchors.top: parent.top; anchors.right: parent.right
                        anchors.margins: 7
                        contentItem: Rectangle {
                            implicitWidth: 22; implicitHeight: 22; radius: 11
                            color: page.faded(0.06)
                            Symbol {
                                anchors.centerIn: parent
                                name: page.model.previewFavorite ? "star.fill" : "star"
                                size: 10
                                color: page.model.previewFavorite ? "#FFCC00" : page.faded(0.5)
                            }
                        }
                        onClicked: page.model.toggleStar()
                        // Made only while pointed at; placed as the star is.
                        Loader {
                            anchors.fill: parent
                            active: parent.hovered
                            asynchronous: true
                            source: "EmojiTooltip.qml"
                            onLoaded: {
                                item.text = Qt.binding(() => page.model.previewFavorite ? "Remove from Favorites" : "Add to Favorites")
                                item.visible = true
                            }
                        }
                    }
                }

                Column {
                    id: nameBlock
                    anchors.top: card.bottom; anchors.topMargin: 8
                    width: parent.width
                    spacing: 2
                    Text {
                        objectName: "previewName"
                        width: parent.width
                        text: page.model.previewName
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: page.primary
                        font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 11
                    }
                    Text {
                        objectName: "previewCodePoints"
                        width: parent.width
                        text: page.model.previewCodePoints
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "gray"
                        font.family: "monospace"; font.weight: Font.Medium; font.pixelSize: 9
                    }
                }

                Column {
                    id: toneRow
                    anchors.bottom: copyButton.top; anchors.bottomMargin: 8
                    width: parent.width
                    spacing: 4
                    EmojiLabel { text: "SKIN TONE"; primary: page.primary }
                    Item {
                        width: parent.width
                        height: 24
                        // The one highlight, sliding to the chosen tone.
                        Rectangle {
                            visible: page.model.skinTone >= 0 && page.model.skinTone <= 5
                            width: (parent.width - 10) / 6
                            height: 24
                            x: Math.max(0, Math.min(5, page.model.skinTone)) * (width + 2)
                            radius: 7
                            color: page.faded(0.1)
                            border.width: 1
                            border.color: page.faded(0.35)
                            Behavior on x { NumberAnimation { duration: Spring.durationMs(0.35, 0.75); easing: Spring.easing(0.35, 0.75) } }
                        }
                        Row {
                            spacing: 2
                            Repeater {
                                model: page.model.toneSwatches
                                delegate: EmojiToneSwatch {
                                    required property int index
                                    required property string modelData
                                    objectName: "toneSwatch" + index
                                    width: (toneRow.width - 10) / 6
                                    swatch: modelData
                                    selected: page.model.skinTone === index
                                    onClicked: page.model.setSkinTone(index)
                                }
                            }
                        }
                    }
                }

                EmojiButton {
                    id: copyButton
                    objectName: "copyButton"
                    anchors.bottom: parent.bottom
                    width: parent.width
                    contentItem: Rectangle {
                        implicitHeight: 26
                        radius: 9
                        color: page.primary
                        Row {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 5
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: page.model.justCopied ? "checkmark" : "doc.on.doc"
                                size: 9; color: PanelPalette.windowBackground
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.model.justCopied ? "Copied" : "Copy"
                                color: PanelPalette.windowBackground
                                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 10
                            }
                        }
                        Symbol {
                            anchors.right: parent.right; anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            name: "return"; size: 8
                            color: PanelPalette.windowBackground
                            opacity: 0.5
                        }
                    }
                    onClicked: page.model.pickPreview()
                }
            }

            // Main column: search, tabs, results.
            Column {
                id: mainColumn
                width: body.width - preview.width - body.spacing
                height: parent.height
                spacing: 7
                opacity: page.model.appeared ? 1 : 0
                transform: Translate { y: page.model.appeared ? 0 : 10 }
                Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }

                Rectangle {
                    id: searchRow
                    width: parent.width
                    height: 28
                    radius: 9
                    color: page.faded(searchField.activeFocus ? 0.07 : 0.045)
                    border.width: 0.5
                    border.color: page.faded(searchField.activeFocus ? 0.18 : 0.06)
                    Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }

                    Symbol {
                        id: glass
                        x: 9
                        anchors.verticalCenter: parent.verticalCenter
                        name: "magnifyingglass"; size: 10
                        color: searchField.activeFocus ? page.primary : "gray"
                    }
                    TextInput {
                        id: searchField
                        objectName: "searchField"
                        anchors.left: glass.right; anchors.leftMargin: 6
                        anchors.right: clearButton.visible ? clearButton.left : parent.right
                        anchors.rightMargin: 9
                        anchors.verticalCenter: parent.verticalCenter
                        clip: true
                        text: page.model.query
                        onTextEdited: page.model.query = text
                        color: page.primary
                        selectionColor: page.faded(0.3)
                        font.family: "Geist"; font.pixelSize: 11
                        onActiveFocusChanged: page.model.searchFocused = activeFocus
                        Keys.onPressed: (event) => { event.accepted = page.model.handleKey(event.key) }
                        onAccepted: page.model.submit()
                        Text {
                            anchors.fill: parent
                            visible: searchField.text.length === 0
                            text: "Search emoji — try “fire”, “party” or “lol”"
                            textFormat: Text.PlainText
                            color: page.faded(0.35)
                            font: searchField.font
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                    Symbol {
                        id: clearButton
                        objectName: "clearButton"
                        anchors.right: parent.right; anchors.rightMargin: 9
                        anchors.verticalCenter: parent.verticalCenter
                        visible: page.model.query.length > 0
                        name: "xmark.circle.fill"; size: 11
                        color: "gray"
                        TapHandler { onTapped: page.model.query = "" }
                    }
                }

                // Tabs, with one highlight sliding to the current tab.
                Rectangle {
                    id: tabRow
                    width: parent.width
                    height: 26
                    radius: 13
                    color: page.faded(0.04)
                    opacity: page.model.isSearching ? 0.55 : 1
                    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                    readonly property real tabWidth: (width - 4 - 2 * 9) / 10
                    readonly property int current: page.model.categoryIndex
                    Rectangle {
                        visible: !page.model.isSearching
                        x: 2 + tabRow.current * (tabRow.tabWidth + 2)
                        y: 2
                        width: tabRow.tabWidth; height: 22
                        radius: 11
                        color: page.primary
                        Behavior on x { NumberAnimation { duration: Spring.durationMs(0.38, 0.8); easing: Spring.easing(0.38, 0.8) } }
                    }
                    Row {
                        x: 2; y: 2
                        spacing: 2
                        Repeater {
                            model: page.model.categories
                            delegate: EmojiTab {
                                required property var modelData
                                objectName: "tab_" + modelData.name
                                width: tabRow.tabWidth
                                symbolName: modelData.icon
                                selectedSymbolName: modelData.selectedIcon
                                title: modelData.title
                                selected: !page.model.isSearching && page.model.category === modelData.name
                                primary: page.primary
                                selectedColor: PanelPalette.windowBackground
                                onClicked: page.model.selectCategory(modelData.name)
                            }
                        }
                    }
                }

                // Results: the grid or the empty state, the toast over the bottom edge.
                Item {
                    id: results
                    width: parent.width
                    height: parent.height - searchRow.height - tabRow.height - 2 * parent.spacing
                    clip: true

                    GridView {
                        id: grid
                        objectName: "emojiGrid"
                        anchors.fill: parent
                        visible: count > 0
                        cellWidth: width / 10
                        cellHeight: 34
                        bottomMargin: 30
                        boundsBehavior: Flickable.StopAtBounds
                        reuseItems: true
                        // The cells are made once the page's first frame is out: each comes in
                        // with its own staggered fade from nothing, so that frame would show
                        // none of them, and it waits for none. Rows beyond the view are made
                        // ahead from then on.
                        cacheBuffer: ahead ? 68 : 0
                        property bool ahead: false
                        Connections {
                            target: page.Window.window
                            enabled: !grid.ahead
                            function onFrameSwapped() {
                                grid.ahead = true
                                page.loadControlsAhead()
                            }
                        }
                        model: ahead ? page.model.grid : null
                        // The recents' caption is made only on the recents tab.
                        header: Item {
                            width: grid.width
                            height: page.model.showsRecentsHeader ? 20 : 0
                            visible: page.model.showsRecentsHeader
                            Loader {
                                anchors.fill: parent
                                active: page.model.showsRecentsHeader
                                sourceComponent: Item {
                                    EmojiLabel {
                                        x: 2
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: page.model.recentsHeaderText
                                        primary: page.primary
                                    }
                                    Text {
                                        anchors.right: parent.right; anchors.rightMargin: 2
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: "Right-click to star"
                                        color: "gray"
                                        font.family: "Geist"; font.pixelSize: 9
                                    }
                                }
                            }
                        }
                        delegate: Item {
                            id: slot
                            required property int index
                            required property string entry
                            required property string emoji
                            required property bool favorite
                            width: grid.cellWidth
                            height: grid.cellHeight
                            EmojiCell {
                                objectName: "emojiCell" + slot.index
                                x: 1; y: 1
                                width: parent.width - 2
                                height: 32
                                emoji: slot.emoji
                                favorite: slot.favorite
                                selected: page.model.selected === slot.index
                                index: slot.index
                                primary: page.primary
                                tooltip: containsMouse ? page.model.displayName(slot.emoji) : ""
                                onHoverChanged: (hovering) => page.model.hover(slot.entry, hovering)
                                onPicked: page.model.pickCell(slot.index)
                                onMenuRequested: page.openMenu("EmojiCellMenu.qml", slot.entry)
                            }
                        }

                        NumberAnimation { id: scrollAnimation; target: grid; property: "contentY"; easing: Spring.easing(0.5, 0.85); duration: Spring.durationMs(0.5, 0.85) }
                        function scrollToCentre(index) {
                            if (index < 0 || index >= count)
                                return
                            const from = contentY
                            positionViewAtIndex(index, GridView.Center)
                            const to = contentY
                            contentY = from
                            scrollAnimation.stop()
                            scrollAnimation.from = from
                            scrollAnimation.to = to
                            scrollAnimation.start()
                        }
                        // A new tab, or a search starting or ending, starts from the top.
                        property string key: page.model.resultsKey
                        onKeyChanged: {
                            scrollAnimation.stop()
                            positionViewAtBeginning()
                            keyChange.restart()
                        }
                        ParallelAnimation {
                            id: keyChange
                            NumberAnimation { target: grid; property: "opacity"; from: 0; to: 1; duration: Spring.durationMs(0.4, 0.85); easing: Spring.easing(0.4, 0.85) }
                            NumberAnimation { target: gridShift; property: "y"; from: 6; to: 0; duration: Spring.durationMs(0.4, 0.85); easing: Spring.easing(0.4, 0.85) }
                        }
                        transform: Translate { id: gridShift }
                    }
                    // The lowest 14 % fades into the panel.
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: parent.height * 0.14
                        visible: page.model.resultCount > 0
                        gradient: Gradient {
                            GradientStop { position: 0; color: "transparent" }
                            GradientStop { position: 1; color: PanelPalette.panelBackground }
                        }
                    }

                    // The empty state, made only while nothing is found.
                    Loader {
                        anchors.centerIn: parent
                        width: parent.width - 20
                        active: page.model.resultCount === 0
                        sourceComponent: Column {
                            objectName: "emptyState"
                            spacing: 6
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: EmojiGlyphs.drawn(page.model.emptyState.symbol)
                                font.family: page.emojiFont; font.pixelSize: 26
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                text: page.model.emptyState.title
                                textFormat: Text.PlainText
                                color: page.primary
                                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 11
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.WordWrap
                                text: page.model.emptyState.subtitle
                                textFormat: Text.PlainText
                                color: "gray"
                                font.family: "Geist"; font.pixelSize: 10
                            }
                        }
                    }

                    // The toast: the inverse of the page; clicks go through to the grid. Made at
                    // the first copy, then kept.
                    Loader {
                        id: toastLoader
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom; anchors.bottomMargin: 2
                        property bool used: false
                        active: used || page.model.toastId !== 0
                        onLoaded: used = true
                        sourceComponent: Rectangle {
                            id: toast
                            objectName: "toast"
                            height: 26
                            width: toastRow.implicitWidth + 22
                            radius: 13
                            color: page.primary
                            visible: opacity > 0
                            // Fades in from nothing at the copy that makes it, too.
                            property bool shown: false
                            opacity: shown ? 1 : 0
                            Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
                            transform: Translate { id: toastShift }
                            property int toastId: page.model.toastId
                            onToastIdChanged: if (toastId !== 0) toastIn.restart()
                            Component.onCompleted: {
                                shown = Qt.binding(() => page.model.toastId !== 0)
                                if (toastId !== 0)
                                    toastIn.restart()
                            }
                            ParallelAnimation {
                                id: toastIn
                                NumberAnimation { target: toastShift; property: "y"; from: 20; to: 0; duration: Spring.durationMs(0.35, 0.75); easing: Spring.easing(0.35, 0.75) }
                                NumberAnimation { target: toast; property: "scale"; from: 0.85; to: 1; duration: Spring.durationMs(0.35, 0.75); easing: Spring.easing(0.35, 0.75) }
                            }
                            Row {
                                id: toastRow
                                anchors.centerIn: parent
                                spacing: 6
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: EmojiGlyphs.drawn(page.model.toastEmoji)
                                    textFormat: Text.PlainText
                                    font.family: page.emojiFont; font.pixelSize: 13
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Copied — paste anywhere"
                                    color: PanelPalette.windowBackground
                                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 10
                                }
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: keyCap.implicitWidth + 8
                                    height: keyCap.implicitHeight + 3
                                    radius: 4
                                    color: PanelPalette.faded(PanelPalette.windowBackground, 0.2)
                                    Text {
                                        id: keyCap
                                        anchors.centerIn: parent
                                        text: page.model.toastKeyCap
                                        color: PanelPalette.windowBackground
                                        font.pixelSize: 9; font.bold: true
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The menus are loaded and made when first opened. Their controls load in the background
    // once the page's first frame is out, so neither that frame nor the first menu waits for
    // a control style.
    property var menus: ({})
    property var menuComponents: []
    function loadControlsAhead() {
        page.menuComponents = [Qt.createComponent("EmojiPageMenu.qml", Component.Asynchronous),
                               Qt.createComponent("EmojiCellMenu.qml", Component.Asynchronous),
                               Qt.createComponent("EmojiTooltip.qml", Component.Asynchronous)]
    }
    function openMenu(file, entry) {
        let menu = page.menus[file]
        if (!menu) {
            menu = Qt.createComponent(file).createObject(page, { model: page.model, emojiFont: page.emojiFont })
            page.menus[file] = menu
        }
        menu.entry = entry
        menu.popup()
    }
}
