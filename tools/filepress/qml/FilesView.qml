import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.FilePress

// The file press tab: the header with the status pill, the mute switch and the menu; the drawn
// press on the left; the settings card, the queue and the bar on the right. Texts and rules
// live in FilesPageModel; this file lays out and draws.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    property FilesPageModel model: ownModel
    property bool appeared: false

    readonly property real bodyHeight: 252
    // Its height is the header's and the body's, whatever the body shows: the panel is fitted
    // to this page itself, never to a second copy built to be measured.
    readonly property bool measuresInPlace: true
    readonly property color blue: "#0a84ff"

    implicitWidth: 568
    implicitHeight: column.implicitHeight + 6

    FilesPageModel {
        id: ownModel
        generalDropTargeting: page.vm ? page.vm.generalDropTargeting : false
    }

    Component.onCompleted: if (!isDuvivMeasuring) appeared = true
    Component.onDestruction: {
        if (!isDuvivMeasuring)
            page.model.pageLeft(page.vm ? !page.vm.isOpen : true)
    }

    DropArea {
        anchors.fill: parent
        keys: ["text/uri-list"]
        enabled: !page.isDuvivMeasuring
        onEntered: (drag) => {
            if (page.vm) page.vm.dropZoneTargeting = true
            page.model.dropHover = true
        }
        onExited: {
            if (page.vm) page.vm.dropZoneTargeting = false
            page.model.dropHover = false
        }
        onDropped: (drop) => {
            if (page.vm) { page.vm.dropZoneTargeting = false; page.vm.dropEvent = true }
            page.model.dropHover = false
            page.model.dropUrls(drop.urls)
            drop.accept(Qt.CopyAction)
        }
    }

    Column {
        id: column
        x: 4
        width: parent.width - 8
        spacing: 8

        ProtoHeader {
            width: parent.width
            view: "files"
            darkMode: page.darkMode
            trailing: Component {
                Row {
                    spacing: 6
                    // Status pill.
                    Rectangle {
                        objectName: "statusPill"
                        anchors.verticalCenter: parent.verticalCenter
                        height: 20
                        width: pillRow.implicitWidth + 16
                        radius: 10
                        color: PanelPalette.tertiaryFill
                        Behavior on width { NumberAnimation { duration: Spring.durationMs(0.5, 0.85); easing: Spring.easing(0.5, 0.85) } }
                        Row {
                            id: pillRow
                            anchors.centerIn: parent
                            spacing: 5
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 5; height: 5; radius: 2.5
                                color: page.model.statusTone === "busy" ? page.blue
                                     : page.model.statusTone === "saved" ? "#30d158" : Qt.rgba(0.56, 0.56, 0.58, 0.6)
                            }
                            Text {
                                text: page.model.statusText
                                textFormat: Text.PlainText
                                font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                                color: page.model.statusTone === "busy" ? page.blue : "#8e8e93"
                            }
                        }
                    }
                    SoundMuteButton { anchors.verticalCenter: parent.verticalCenter; darkMode: page.darkMode }
                    HomeTileButtonStyle {
                        objectName: "moreButton"
                        anchors.verticalCenter: parent.verticalCenter
                        contentItem: Rectangle {
                            implicitWidth: 20; implicitHeight: 20; radius: 10
                            color: PanelPalette.tertiaryFill
                            Symbol { anchors.centerIn: parent; name: "ellipsis"; color: PanelPalette.primary; size: 10 }
                        }
                        onClicked: actionsMenu.popup()
                        Menu {
                            id: actionsMenu
                            objectName: "actionsMenu"
                            MenuItem { text: "Add Files…"; onTriggered: page.model.store.browseFiles() }
                            MenuItem {
                                text: "Show Results in Folder"
                                enabled: page.model.canShowResults
                                onTriggered: page.model.store.showResultsInFolder()
                            }
                            MenuSeparator {}
                            MenuItem {
                                text: "Clear Finished"
                                enabled: page.model.canClearFinished
                                onTriggered: page.model.store.clearFinished()
                            }
                            MenuItem {
                                text: "Clear All"
                                enabled: page.model.canClearAll
                                onTriggered: page.model.store.clearAll()
                            }
                        }
                    }
                }
            }
        }

        Row {
            width: parent.width
            height: page.bodyHeight
            spacing: 10

            FilePressFigureFrame {
                width: 248
                height: parent.height
                targeted: page.model.targeted
                darkMode: page.darkMode
                opacity: page.appeared ? 1 : 0
                scale: page.appeared ? 1 : 0.96
                Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }
                Behavior on scale { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }
            }

            Column {
                id: queueColumn
                width: parent.width - 258
                height: parent.height
                spacing: 8
                opacity: page.appeared ? 1 : 0
                transform: Translate { y: page.appeared ? 0 : 10; Behavior on y { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } } }
                Behavior on opacity { NumberAnimation { duration: Spring.durationMs(0.55, 0.85); easing: Spring.easing(0.55, 0.85) } }

                FilesSettingsCard { id: card; width: parent.width; model: page.model; darkMode: page.darkMode }

                Item {
                    id: queueArea
                    width: parent.width
                    height: parent.height - card.height - bar.height - 16

                    // The empty drop area.
                    AbstractButton {
                        objectName: "emptyDropArea"
                        anchors.fill: parent
                        visible: page.model.empty
                        onClicked: page.model.store.browseFiles()
                        background: Rectangle {
                            radius: 14
                            color: page.model.targeted ? Qt.rgba(0.04, 0.52, 1, 0.08) : Qt.rgba(PanelPalette.primary.r, PanelPalette.primary.g, PanelPalette.primary.b, 0.025)
                            DashedOutline {
                                anchors.fill: parent
                                radius: 14
                                color: page.model.targeted ? Qt.rgba(0.04, 0.52, 1, 0.6) : Qt.rgba(PanelPalette.primary.r, PanelPalette.primary.g, PanelPalette.primary.b, 0.14)
                            }
                        }
                        contentItem: Item {
                            Column {
                                anchors.centerIn: parent
                                spacing: 6
                                Rectangle {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 40; height: 40; radius: 20
                                    color: Qt.rgba(0.04, 0.52, 1, page.model.targeted ? 0.22 : 0.12)
                                    Symbol { anchors.centerIn: parent; name: page.model.targeted ? "arrow.down" : "arrow.up.doc"; size: 15; color: page.blue }
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: page.model.emptyTitle
                                    textFormat: Text.PlainText
                                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 12
                                    color: PanelPalette.primary
                                }
                                Row {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    Text { text: "or "; font.family: "Geist"; font.pixelSize: 10; color: "#8e8e93" }
                                    Text { text: "browse files"; font.family: "Geist"; font.pixelSize: 10; font.underline: true; color: page.blue }
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    topPadding: 2
                                    text: "JPG · PNG · HEIC · PDF  ·  up to any size"
                                    font.family: "Geist"; font.pixelSize: 9
                                    color: Qt.rgba(0.56, 0.56, 0.58, 0.8)
                                }
                            }
                        }
                    }

                    // The job list.
                    ListView {
                        id: list
                        objectName: "jobList"
                        anchors.fill: parent
                        visible: !page.model.empty
                        clip: true
                        spacing: 4
                        topMargin: 1
                        bottomMargin: 1
                        boundsBehavior: Flickable.StopAtBounds
                        model: page.model.jobs
                        delegate: FileJobRow {
                            width: list.width
                            store: page.model.store
                            darkMode: page.darkMode
                        }
                        add: Transition {
                            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Spring.durationMs(0.4, 0.85) }
                            NumberAnimation { property: "y"; from: -10; duration: Spring.durationMs(0.4, 0.85); easing: Spring.easing(0.4, 0.85) }
                        }
                        remove: Transition {
                            NumberAnimation { property: "opacity"; to: 0; duration: Spring.durationMs(0.4, 0.85) }
                            NumberAnimation { property: "scale"; to: 0.9; duration: Spring.durationMs(0.4, 0.85) }
                        }
                        displaced: Transition { NumberAnimation { property: "y"; duration: Spring.durationMs(0.4, 0.85); easing: Spring.easing(0.4, 0.85) } }
                    }
                }

                // The bar: destination on the left, Add or Apply on the right.
                Item {
                    id: bar
                    width: parent.width
                    height: 24

                    AbstractButton {
                        id: destination
                        objectName: "destinationButton"
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(destRow.implicitWidth + 18, bar.width - addButton.width - 10)
                        height: 24
                        ToolTip.visible: hovered && !page.model.hasDestination
                        ToolTip.text: "Finished files stay here to drag out until you pick a folder"
                        onClicked: page.model.hasDestination ? destinationMenu.popup() : page.model.store.chooseDestination()
                        background: Rectangle {
                            radius: 12
                            color: Qt.rgba(PanelPalette.primary.r, PanelPalette.primary.g, PanelPalette.primary.b, 0.06)
                        }
                        contentItem: Row {
                            id: destRow
                            leftPadding: 9; rightPadding: 9
                            spacing: 5
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: page.model.hasDestination ? "folder.fill" : "folder.badge.plus"
                                size: 10; color: page.blue
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, destination.width - 38)
                                text: page.model.destinationText
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10
                                color: page.model.hasDestination ? PanelPalette.primary : "#8e8e93"
                            }
                        }
                        Menu {
                            id: destinationMenu
                            MenuItem { text: "Change Folder…"; onTriggered: page.model.store.chooseDestination() }
                            MenuItem { text: "Stop Saving Copies"; onTriggered: page.model.store.stopSavingCopies() }
                        }
                    }

                    AbstractButton {
                        id: addButton
                        objectName: page.model.showsApply ? "applyButton" : "addButton"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        height: 24
                        width: capsuleRow.implicitWidth + 20
                        ToolTip.visible: hovered && page.model.showsApply
                        ToolTip.text: "Run finished files again with the current settings"
                        onClicked: page.model.showsApply ? page.model.store.reapplySettings() : page.model.store.browseFiles()
                        background: Rectangle {
                            radius: 12
                            color: page.model.showsApply ? page.blue : Qt.rgba(0.04, 0.52, 1, 0.12)
                        }
                        contentItem: Row {
                            id: capsuleRow
                            leftPadding: 10; rightPadding: 10
                            spacing: 4
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: page.model.showsApply ? "arrow.clockwise" : "plus"
                                size: 9; color: page.model.showsApply ? "white" : page.blue
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.model.showsApply ? page.model.applyText : "Add"
                                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 10
                                color: page.model.showsApply ? "white" : page.blue
                            }
                        }
                    }
                }
            }
        }
    }
}
