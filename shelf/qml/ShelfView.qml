import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Shelf

// The shelf page: the share tile beside the dashed shelf panel, which shows the items as one
// horizontally scrolling strip of tiles or, when empty, the drop hint. State and rules live
// in ShelfPageModel.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    property real spacing: 8
    // Kept built while the panel is closed (false), shown again on reopening (true): a
    // reopening finds the page as a new build would stand (the strip at its start, the files
    // looked for again), none of its tiles made again.
    property bool pageShown: true
    // Its height is the same whatever it shows: the panel is fitted to this page itself,
    // never to a second copy built to be measured.
    readonly property bool measuresInPlace: true

    readonly property color primary: darkMode ? "white" : "black"
    readonly property color blue: "#0a84ff"

    implicitWidth: 600
    implicitHeight: 150

    ShelfPageModel {
        id: pm
        vm: page.vm
    }

    Component.onCompleted: if (!isDuvivMeasuring) pm.appear()
    onPageShownChanged: {
        if (isDuvivMeasuring)
            return
        if (pageShown)
            pm.appear()
        else
            strip.positionViewAtBeginning()
    }

    Row {
        id: row
        anchors.fill: parent
        spacing: 12

        FileShareView {
            id: shareTile
            vm: page.vm
            darkMode: page.darkMode
            // Square, at most 150 points: the panel is taller than one row of tiles.
            width: Math.min(row.height, row.width / 3, 150)
            height: width
            anchors.verticalCenter: parent.verticalCenter
        }

        Item {
            id: panel
            width: row.width - shareTile.width - row.spacing
            height: row.height

            // The whole rectangle takes clicks: a click outside the tiles clears the selection.
            MouseArea {
                anchors.fill: parent
                onClicked: pm.backgroundClicked()
            }
            ShelfDropArea {
                anchors.fill: parent
                page: pm
            }

            DashedFrame {
                anchors.fill: parent
                radius: 16
                lineWidth: 3
                strokeColor: pm.highlighted ? Qt.rgba(0.04, 0.52, 1, 0.9)
                                            : Qt.rgba(page.primary.r, page.primary.g, page.primary.b, 0.15)
            }

            Column {
                anchors.centerIn: parent
                spacing: 10
                visible: pm.isEmpty
                Symbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "tray.and.arrow.down.fill"
                    color: Qt.rgba(page.primary.r, page.primary.g, page.primary.b, 0.85)
                    size: 28
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Drop files here"
                    textFormat: Text.PlainText
                    color: "gray"
                    font.pixelSize: 20
                    font.weight: Font.Medium
                }
            }

            // The strip: reaches 8 points past the panel's inner inset. Drops over it reach
            // the panel's drop target below, so they behave alike.
            ListView {
                id: strip
                objectName: "shelfStrip"
                visible: !pm.isEmpty
                anchors.fill: parent
                anchors.margins: 16 - page.spacing
                orientation: ListView.Horizontal
                spacing: page.spacing
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                interactive: false
                model: pm.tiles
                reuseItems: true
                cacheBuffer: 240
                delegate: ShelfItemView {
                    required property var viewModel
                    tileModel: viewModel
                    darkMode: page.darkMode
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                }

                // Wheel scrolling (the strip is not dragged: a press on a tile starts a drag-out).
                WheelHandler {
                    onWheel: (event) => {
                        const delta = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
                        strip.contentX = Math.max(0, Math.min(strip.contentWidth - strip.width,
                                                              strip.contentX - delta))
                    }
                }
            }
        }
    }
}
