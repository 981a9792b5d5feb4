import QtQuick
import QtQuick.Controls as Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Home

// The quick access tiles in a grid of two 30-point columns: each opens its tool, shows a
// pin badge when pinned, reports its tooltip to `tooltipKey`, and offers pin, replace and
// reset in its menu.
Item {
    id: row

    property DockTooltipKey tooltipKey
    property int columns: 2

    implicitWidth: grid.implicitWidth + 16
    implicitHeight: grid.implicitHeight + 16

    HomeQuickAccessModel { id: model }

    Rectangle {
        anchors.fill: parent
        radius: 12
        antialiasing: true
        color: PanelPalette.faded(PanelPalette.secondaryFill, 0.55)
    }

    Grid {
        id: grid
        x: 8
        y: 8
        columns: row.columns
        columnSpacing: 6
        rowSpacing: 6

        Repeater {
            model: model.tiles
            delegate: HomeTileButtonStyle {
                id: tile
                required property var modelData
                width: 30
                height: 30
                Accessible.name: modelData.title
                Accessible.description: modelData.liveLine
                onClicked: HomeCardActions.openView(modelData.view)

                contentItem: Item {
                    HomeFeatureIcon {
                        anchors.centerIn: parent
                        view: tile.modelData.view
                        size: 30
                        scale: tile.hovered ? 1.08 : 1
                        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                    }
                    // The pin badge, turned a quarter of a right angle.
                    Rectangle {
                        visible: tile.modelData.pinned
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.rightMargin: -3
                        anchors.topMargin: -3
                        width: 11
                        height: 11
                        radius: 5.5
                        color: Qt.rgba(0, 0, 0, 0.6)
                        rotation: 45
                        Symbol { anchors.centerIn: parent; name: "pin.fill"; color: "white"; size: 7 }
                    }
                    DockTooltipModifier { key: row.tooltipKey; title: tile.modelData.tooltip }
                }

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: tileMenu.openFor(tile)
                }
            }
        }
    }

    // The tile menu, made when a tile asks for it (tiles carry no menu of their own until then).
    QtObject {
        id: tileMenu
        property var current: null
        function openFor(tile) {
            if (current)
                current.close()
            current = menuComponent.createObject(tile, { tile: tile })
            current.popup()
        }
    }
    Component {
        id: menuComponent
        Controls.Menu {
            id: menu
            property Item tile
            readonly property var entry: tile ? tile.modelData : ({})
            onClosed: Qt.callLater(destroy)
            Controls.MenuItem {
                text: menu.entry.pinned ? "Unpin" : "Pin to Home"
                onTriggered: QuickAccessStore.togglePin(menu.entry.view)
            }
            Controls.Menu {
                id: replaceMenu
                title: "Replace With"
                Repeater {
                    model: menu.visible ? model.replaceOptions() : []
                    delegate: Controls.MenuItem {
                        required property var modelData
                        text: modelData.title
                        onTriggered: QuickAccessStore.assign(modelData.view, menu.entry.slot)
                    }
                }
            }
            Controls.MenuSeparator {}
            Controls.MenuItem {
                text: "Reset Quick Access"
                onTriggered: QuickAccessStore.reset()
            }
        }
    }
}
