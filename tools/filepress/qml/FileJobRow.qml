import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.FilePress

// One job of the press: badge, name, state accessory and the progress or result line. The
// texts come from the jobs model's roles; a finished row drags its result out as a file.
Rectangle {
    id: row
    property FilesStore store
    property bool darkMode: true
    readonly property color primary: PanelPalette.primary
    readonly property bool hovering: hover.hovered

    required property string jobId
    required property string name
    required property string state
    required property double progress
    required property bool busy
    required property bool finished
    required property bool failed
    required property string progressText
    required property string statusText
    required property string savingText
    required property color badgeColor
    required property string badgeLabel
    required property url resultUrl

    height: 44
    radius: 10
    color: Qt.rgba(primary.r, primary.g, primary.b, hovering ? 0.08 : 0.045)

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onDoubleTapped: row.store.openJobResult(row.jobId)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: contextMenu.popup()
    }
    // The drag itself is the store's: it belongs to the window, not to this row.
    DragHandler {
        target: null
        enabled: row.finished && row.resultUrl.toString() !== ""
        onActiveChanged: if (active) row.store.dragJobResults(row.jobId, row)
    }

    Row {
        x: 8; y: 6
        width: parent.width - 16
        spacing: 9
        // The badge.
        Item {
            width: 24; height: 30
            anchors.verticalCenter: parent.verticalCenter
            FoldedPage { anchors.fill: parent; color: row.badgeColor }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom; anchors.bottomMargin: 5
                height: 10; radius: 2
                width: badgeText.implicitWidth + 6
                color: row.badgeColor
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: row.badgeLabel; textFormat: Text.PlainText
                    font.family: "monospace"; font.bold: true; font.pointSize: 5; color: "white"
                }
            }
        }
        Column {
            width: parent.width - 33
            spacing: 3
            Row {
                width: parent.width
                height: 18
                spacing: 6
                Text {
                    width: parent.width - accessory.width - 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.name; textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 11
                    color: row.primary
                }
                Item {
                    id: accessory
                    width: row.hovering ? buttons.implicitWidth : idleMark.implicitWidth
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    Row {
                        id: buttons
                        visible: row.hovering
                        spacing: 2
                        RowButton { visible: row.finished; symbol: "magnifyingglass"; tip: "Show in Folder"; onClicked: row.store.showJobResults(row.jobId) }
                        RowButton { visible: row.failed; symbol: "arrow.clockwise"; tip: "Try again"; onClicked: row.store.retryJob(row.jobId) }
                        RowButton { symbol: "xmark"; tip: "Remove"; onClicked: row.store.removeJob(row.jobId) }
                    }
                    Item {
                        id: idleMark
                        visible: !row.hovering
                        implicitWidth: savingPill.visible ? savingPill.width : (check.visible || error.visible ? 14 : 0)
                        height: 18
                        Rectangle {
                            id: savingPill
                            visible: row.savingText !== ""
                            anchors.verticalCenter: parent.verticalCenter
                            height: 16; radius: 8; width: savingLabel.implicitWidth + 12
                            color: "#30d158"
                            Text { id: savingLabel; anchors.centerIn: parent; text: row.savingText; font.family: "Geist"; font.weight: Font.DemiBold; font.pointSize: 7.1; color: "white" }
                        }
                        Symbol { id: check; visible: row.finished && row.savingText === ""; anchors.verticalCenter: parent.verticalCenter; name: "checkmark.circle.fill"; size: 12; color: "#30d158" }
                        Symbol { id: error; visible: row.failed; anchors.verticalCenter: parent.verticalCenter; name: "exclamationmark.circle.fill"; size: 12; color: Qt.rgba(1, 0.23, 0.19, 0.85) }
                    }
                }
            }
            // Progress while waiting or converting, else the result line.
            Item {
                width: parent.width
                height: 12
                Row {
                    visible: row.busy
                    anchors.fill: parent
                    spacing: 6
                    Item {
                        width: parent.width - 46; height: 3
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle { anchors.fill: parent; radius: 1.5; color: Qt.rgba(0.04, 0.52, 1, 0.15) }
                        Rectangle {
                            height: 3; radius: 1.5; color: "#0a84ff"
                            width: Math.max(row.progress * parent.width, 3)
                            Behavior on width { NumberAnimation { duration: Spring.durationMs(0.3, 1.0); easing: Spring.easing(0.3, 1.0) } }
                        }
                    }
                    Text {
                        width: 40; horizontalAlignment: Text.AlignRight
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.progressText
                        font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9; color: "#8e8e93"
                    }
                }
                Text {
                    visible: !row.busy
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.statusText; textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: "Geist"; font.pointSize: 7.1
                    color: row.failed ? Qt.rgba(1, 0.23, 0.19, 0.85) : "#8e8e93"
                }
            }
        }
    }

    Menu {
        id: contextMenu
        MenuItem { text: "Open"; visible: row.finished; height: visible ? implicitHeight : 0; onTriggered: row.store.openJobResult(row.jobId) }
        MenuItem { text: "Show in Folder"; visible: row.finished; height: visible ? implicitHeight : 0; onTriggered: row.store.showJobResults(row.jobId) }
        MenuItem { text: "Try Again"; visible: row.failed; height: visible ? implicitHeight : 0; onTriggered: row.store.retryJob(row.jobId) }
        MenuSeparator {}
        MenuItem { text: "Remove"; onTriggered: row.store.removeJob(row.jobId) }
    }
}
