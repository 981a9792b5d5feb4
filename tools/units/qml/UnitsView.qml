import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Units

// The converter tab: the header with the category chip, the mute button and the menu; the
// drawn calculator; the From and To cards with the swap button; the "Also equals" tiles and
// the status row. State and texts live in UnitsPageModel; this file lays out and draws.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    // Kept hidden while the panel is closed (false), shown again on reopening (true).
    property bool pageShown: true
    property UnitsPageModel model: ownModel

    readonly property real bodyHeight: 252
    // Its height is the header's and the body's, whatever the body shows: the panel is fitted
    // to this page itself, never to a second copy built to be measured.
    readonly property bool measuresInPlace: true

    implicitWidth: 568
    implicitHeight: column.implicitHeight + 6

    UnitsPageModel { id: ownModel }
    ProtoStyle { id: ps; darkMode: page.darkMode }

    Component.onCompleted: if (!isDuvivMeasuring) page.model.appear()
    Component.onDestruction: if (!isDuvivMeasuring && pageShown) page.model.disappear()
    onPageShownChanged: if (!isDuvivMeasuring) pageShown ? page.model.appear() : page.model.disappear()

    Connections {
        target: page.model
        function onFocusInputRequested() {
            if (!page.isDuvivMeasuring && page.pageShown)
                input.forceActiveFocus()
        }
    }

    Column {
        id: column
        x: 4
        width: parent.width - 8
        spacing: 8

        ProtoHeader {
            width: parent.width
            view: "units"
            darkMode: page.darkMode
            trailing: Component {
                Row {
                    spacing: 6
                    // Category chip.
                    Rectangle {
                        objectName: "categoryChip"
                        anchors.verticalCenter: parent.verticalCenter
                        height: 20
                        width: chipRow.implicitWidth + 16
                        radius: 10
                        color: ps.tertiaryFill
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 5
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: page.model.categoryImage; size: 9
                                color: ps.withOpacity(ps.primary, 0.8)
                            }
                            Text {
                                objectName: "categoryTitle"
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.model.categoryTitle
                                textFormat: Text.PlainText
                                font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                                color: ps.withOpacity(ps.primary, 0.8)
                            }
                        }
                    }
                    SoundMuteButton {
                        anchors.verticalCenter: parent.verticalCenter
                        darkMode: page.darkMode
                    }
                    HomeTileButtonStyle {
                        objectName: "moreButton"
                        anchors.verticalCenter: parent.verticalCenter
                        contentItem: Rectangle {
                            implicitWidth: 20; implicitHeight: 20; radius: 10
                            color: ps.tertiaryFill
                            Symbol { anchors.centerIn: parent; name: "ellipsis"; color: ps.primary; size: 10 }
                        }
                        onClicked: pageMenu.popup()
                        Menu {
                            id: pageMenu
                            Repeater {
                                model: page.model.menuCategories
                                delegate: MenuItem {
                                    required property var modelData
                                    objectName: "categoryItem_" + modelData.category
                                    text: modelData.label
                                    // The category's own symbol, in the menu's text colour.
                                    icon.source: "image://symbol/" + encodeURIComponent(modelData.image) + "/"
                                                 + String(palette.windowText).substring(1) + "/"
                                                 + Math.ceil(14 * ScreenDensity.pixelRatio)
                                    icon.width: 14
                                    icon.height: 14
                                    onTriggered: page.model.selectCategory(modelData.category)
                                }
                            }
                            MenuSeparator {}
                            MenuItem {
                                text: "Copy Result"
                                enabled: page.model.hasResult
                                onTriggered: page.model.performCopy()
                            }
                            MenuItem {
                                text: "Refresh Currency Rates"
                                onTriggered: page.model.refreshRates()
                            }
                        }
                    }
                }
            }
        }

        // Main row.
        Row {
            width: parent.width
            height: page.bodyHeight
            spacing: 10

            // The drawn calculator on its card.
            Item {
                id: figureCard
                width: 300
                height: parent.height
                opacity: page.model.appeared ? 1 : 0
                scale: page.model.appeared ? 1 : 0.96
                Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }
                Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }

                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: figure.panelColor
                    border.width: 1
                    border.color: Qt.rgba(figure.detailColor.r, figure.detailColor.g, figure.detailColor.b, 0.7)
                }
                UnitsFigure {
                    id: figure
                    objectName: "unitsFigure"
                    x: 2; y: 2
                    width: parent.width - 4
                    height: parent.height - 14
                    store: page.model.store
                    darkMode: page.darkMode
                    HoverHandler {
                        onPointChanged: if (hovered) figure.pointerMoved(point.position)
                        onHoveredChanged: if (!hovered) figure.pointerLeft()
                    }
                    Accessible.role: Accessible.Graphic
                    Accessible.name: figure.accessibleLabel
                    Accessible.description: figure.statusText
                }
                Text {
                    anchors.left: parent.left; anchors.bottom: parent.bottom
                    anchors.leftMargin: 12; anchors.bottomMargin: 10
                    text: figure.pressCaption
                    textFormat: Text.PlainText
                    font.family: "monospace"; font.weight: Font.Medium; font.pixelSize: 8
                    font.letterSpacing: 1.2
                    color: figure.captionColor
                }
                Text {
                    objectName: "figureStatus"
                    anchors.right: parent.right; anchors.bottom: parent.bottom
                    anchors.rightMargin: 12; anchors.bottomMargin: 10
                    text: figure.statusText
                    textFormat: Text.PlainText
                    font.family: "monospace"; font.weight: Font.Medium; font.pixelSize: 8
                    font.letterSpacing: 1.2
                    color: figure.captionColor
                }
            }

            // Right column.
            Column {
                id: rightColumn
                width: parent.width - 300 - 10
                height: parent.height
                spacing: 8
                opacity: page.model.appeared ? 1 : 0
                transform: Translate {
                    y: page.model.appeared ? 0 : 10
                    Behavior on y { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }
                }
                Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }

                // Conversion cards.
                Row {
                    id: cards
                    width: parent.width
                    height: 80
                    spacing: 6
                    readonly property real cardWidth: (width - 26 - 12) / 2

                    // From card.
                    Rectangle {
                        objectName: "fromCard"
                        width: cards.cardWidth
                        height: parent.height
                        radius: 14
                        color: ps.withOpacity(ps.primary, input.activeFocus ? 0.07 : 0.045)
                        border.width: 0.5
                        border.color: ps.withOpacity(ps.primary, input.activeFocus ? 0.18 : 0.06)
                        Column {
                            x: 10; y: 10
                            width: parent.width - 20
                            spacing: 4
                            Item {
                                width: parent.width
                                height: 18
                                UnitsLabel { anchors.verticalCenter: parent.verticalCenter; caption: "From"; color: ps.primary }
                                UnitsUnitPicker {
                                    anchors.right: parent.right
                                    symbol: page.model.fromSymbol
                                    choices: page.model.fromChoices
                                    darkMode: page.darkMode
                                    onPicked: (symbol) => page.model.pickFromUnit(symbol)
                                }
                            }
                            TextInput {
                                id: input
                                objectName: "unitsInput"
                                width: parent.width
                                clip: true
                                text: page.model.input
                                onTextEdited: page.model.inputEdited(text)
                                onAccepted: page.model.performCopy()
                                Keys.onEscapePressed: (event) => { event.accepted = page.model.escapePressed() }
                                color: page.model.inputDimmed ? ps.withOpacity(ps.primary, 0.4) : ps.primary
                                selectionColor: ps.withOpacity(ps.primary, 0.3)
                                // Shrinks to fit the card; past half size it scrolls to the caret.
                                font.family: "Geist"; font.weight: Font.Bold
                                font.pixelSize: page.model.inputPixelSize(input.text, input.width)
                                height: 27
                                verticalAlignment: TextInput.AlignVCenter
                                Text {
                                    anchors.fill: parent
                                    verticalAlignment: Text.AlignVCenter
                                    visible: input.text.length === 0
                                    text: "0"
                                    color: ps.withOpacity(ps.primary, 0.3)
                                    font: input.font
                                }
                            }
                            Text {
                                objectName: "inputCaption"
                                width: parent.width
                                text: page.model.inputCaption
                                textFormat: Text.PlainText
                                // Shrinks to fit before it is cut.
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 6
                                elide: Text.ElideRight
                                font.family: "Geist"; font.pixelSize: 9
                                color: ps.grey
                            }
                        }
                    }

                    // Swap.
                    HomeTileButtonStyle {
                        objectName: "swapButton"
                        anchors.verticalCenter: parent.verticalCenter
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: "Swap units"
                        contentItem: Rectangle {
                            implicitWidth: 26; implicitHeight: 26; radius: 13
                            color: ps.tertiaryFill
                            border.width: 0.5
                            border.color: ps.withOpacity(ps.primary, 0.1)
                            Symbol {
                                anchors.centerIn: parent
                                name: "arrow.left.arrow.right"; size: 10; color: ps.primary
                                rotation: page.model.swapTurns * 180
                                Behavior on rotation { NumberAnimation { duration: Spring.durationMs(0.45, 0.7); easing: Spring.easing(0.45, 0.7) } }
                            }
                        }
                        onClicked: page.model.swapUnits()
                    }

                    // To card.
                    Rectangle {
                        objectName: "toCard"
                        width: cards.cardWidth
                        height: parent.height
                        radius: 14
                        color: ps.primary
                        scale: page.model.copied ? 1.02 : 1
                        Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.3, 0.7); easing: Spring.easing(0.3, 0.7) } }
                        HomeTileButtonStyle {
                            objectName: "copyResultButton"
                            anchors.fill: parent
                            ToolTip.visible: hovered
                            ToolTip.delay: 800
                            ToolTip.text: "Copy result (Return)"
                            contentItem: Item {}
                            onClicked: page.model.performCopy()
                        }
                        Column {
                            x: 10; y: 10
                            width: parent.width - 20
                            spacing: 4
                            Item {
                                width: parent.width
                                height: 18
                                UnitsLabel {
                                    objectName: "toLabel"
                                    anchors.verticalCenter: parent.verticalCenter
                                    caption: page.model.toLabel
                                    color: ps.windowBackground
                                }
                                UnitsUnitPicker {
                                    anchors.right: parent.right
                                    symbol: page.model.toSymbol
                                    choices: page.model.toChoices
                                    onDark: true
                                    darkMode: page.darkMode
                                    onPicked: (symbol) => page.model.pickToUnit(symbol)
                                }
                            }
                            Text {
                                objectName: "resultText"
                                width: parent.width
                                height: 27
                                text: page.model.resultText
                                textFormat: Text.PlainText
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 11
                                elide: Text.ElideRight
                                verticalAlignment: Text.AlignVCenter
                                font.family: "Geist"; font.weight: Font.Bold; font.pixelSize: 22
                                color: ps.windowBackground
                                opacity: page.model.hasResult ? 1 : 0.5
                            }
                            Text {
                                objectName: "resultCaption"
                                width: parent.width - 14
                                text: page.model.resultCaption
                                textFormat: Text.PlainText
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 6
                                elide: Text.ElideRight
                                font.family: "Geist"; font.pixelSize: 9
                                color: ps.windowBackground
                                opacity: 0.55
                            }
                        }
                        Symbol {
                            anchors.right: parent.right; anchors.bottom: parent.bottom
                            anchors.margins: 10
                            name: page.model.copied ? "checkmark" : "doc.on.doc"
                            size: 9
                            color: ps.withOpacity(ps.windowBackground, page.model.copied ? 1 : 0.5)
                        }
                    }
                }

                // Also equals.
                Column {
                    id: alsoEquals
                    width: parent.width
                    height: parent.height - 80 - 22 - 16
                    spacing: 5
                    clip: true
                    Item {
                        width: parent.width
                        height: 12
                        UnitsLabel { anchors.verticalCenter: parent.verticalCenter; caption: "Also equals"; color: ps.primary }
                        Text {
                            objectName: "alsoEqualsAmount"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.model.alsoEqualsAmount
                            textFormat: Text.PlainText
                            font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                            color: ps.grey
                        }
                    }
                    Grid {
                        id: tileGrid
                        objectName: "tileGrid"
                        width: parent.width
                        columns: 3
                        columnSpacing: 6
                        rowSpacing: 6
                        readonly property real tileWidth: (width - 12) / 3
                        // Three rows share what the heading leaves.
                        readonly property real compactHeight: Math.floor((alsoEquals.height - 12 - alsoEquals.spacing - 2 * rowSpacing) / 3)
                        Repeater {
                            // One tile per unit for as long as the unit is shown: its data
                            // changes under it.
                            model: page.model.tileSymbols
                            delegate: UnitsTile {
                                required property int index
                                required property string modelData
                                objectName: "tile_" + modelData
                                width: tileGrid.tileWidth
                                tileData: page.model.tiles[index] || ({})
                                darkMode: page.darkMode
                                compact: page.model.tileSymbols.length > 6
                                height: compact ? tileGrid.compactHeight : implicitHeight
                                onSelect: page.model.selectTile(tileData.symbol)
                                onCopy: page.model.copyTile(tileData.symbol)
                            }
                        }
                    }
                }

                // Status row.
                Item {
                    id: statusRow
                    objectName: "statusRow"
                    width: parent.width
                    height: 22
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6

                    Row {
                        visible: page.model.isCurrency
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Rectangle {
                            objectName: "statusDot"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 5; height: 5; radius: 2.5
                            color: page.model.statusDot === "orange" ? "#ff9f0a"
                                 : page.model.statusDot === "green" ? "#30d158" : ps.grey
                        }
                        Text {
                            objectName: "statusText"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, statusRow.width - 5 - 18 - 60 - 24)
                            text: page.model.statusText
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: "Geist"; font.pixelSize: 9
                            color: ps.grey
                        }
                        HomeTileButtonStyle {
                            objectName: "refreshButton"
                            anchors.verticalCenter: parent.verticalCenter
                            enabled: !page.model.ratesLoading
                            ToolTip.visible: hovered
                            ToolTip.delay: 600
                            ToolTip.text: "Refresh rates"
                            contentItem: Rectangle {
                                implicitWidth: 18; implicitHeight: 18; radius: 9
                                color: ps.withOpacity(ps.primary, 0.06)
                                Symbol {
                                    anchors.centerIn: parent
                                    name: "arrow.clockwise"; size: 8
                                    color: ps.withOpacity(ps.primary, 0.8)
                                    RotationAnimator on rotation {
                                        running: page.model.ratesLoading && page.pageShown
                                        from: 0; to: 360; duration: 800
                                        loops: Animation.Infinite
                                        onRunningChanged: if (!running) parent.rotation = 0
                                    }
                                }
                            }
                            onClicked: page.model.refreshRates()
                        }
                    }
                    Symbol {
                        visible: !page.model.isCurrency
                        anchors.verticalCenter: parent.verticalCenter
                        name: "sparkle"; size: 8; color: ps.grey
                    }
                    Text {
                        objectName: "hintText"
                        visible: !page.model.isCurrency
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, statusRow.width - 14 - 60)
                        text: page.model.hintText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: "Geist"; font.pixelSize: 9
                        color: ps.grey
                    }
                }
                    // The Return capsule at the row's right end: a hint only.
                    ReturnCapsule {}
                }
            }
        }
    }

    component ReturnCapsule: Rectangle {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: returnRow.implicitWidth + 14
        height: 18
        radius: 9
        color: ps.withOpacity(ps.primary, 0.06)
        Row {
            id: returnRow
            anchors.centerIn: parent
            spacing: 3
            Symbol { anchors.verticalCenter: parent.verticalCenter; name: "return"; size: 8; color: ps.grey }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "copy"
                font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                color: ps.grey
            }
        }
    }
}
