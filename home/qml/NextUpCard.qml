import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Home

// The home page's Next Up card, 150 wide beside the Now Playing card and at least as tall
// as the row (`rowHeight`): the next event with its timing and the rest of the day, or why
// there is none. A click opens the calendar hub (not while access is off).
// NextUpCardModel holds the state; this file lays out.
Item {
    id: card

    property real rowHeight: 0
    property bool darkMode: true
    property bool active: true
    readonly property alias model: nu
    readonly property bool fillsHeight: rowHeight > 16

    NextUpCardModel { id: nu; active: card.active && card.visible }
    ProtoStyle { id: ps; darkMode: card.darkMode }

    width: 150
    implicitWidth: 150
    implicitHeight: Math.max(column.implicitHeight + 16, rowHeight > 0 ? rowHeight : 0)
    height: implicitHeight

    Accessible.role: nu.isButton ? Accessible.Button : Accessible.Grouping
    Accessible.name: nu.accessibleName

    // Access off: a plain card; otherwise a button on the hoverable surface.
    Rectangle {
        anchors.fill: parent
        visible: !nu.isButton
        radius: 12
        color: ps.secondaryFill
        opacity: 0.55
    }
    HomeTileButtonStyle {
        id: button
        anchors.fill: parent
        visible: nu.isButton
        onClicked: nu.openCalendar()
        contentItem: HomeSurface {
            cornerRadius: 12
            padding: 8
        }
    }

    Column {
        id: column
        x: 8
        y: 8
        width: 134 - 10
        spacing: 4
        scale: button.pressed ? 0.97 : 1

        Text {
            text: "Next Up"
            font.family: "Geist"; font.pixelSize: 9
            color: ps.grey
        }
        Text {
            visible: nu.state !== "event"
            width: parent.width
            text: nu.headline
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 12
            color: ps.primary
        }
        Text {
            visible: nu.note.length > 0
            width: parent.width
            text: nu.note
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: "Geist"; font.pixelSize: 10
            color: ps.grey
        }
        Text {
            objectName: "accessButton"
            visible: nu.buttonTitle.length > 0
            text: nu.buttonTitle
            font.family: "Geist"; font.pixelSize: 10
            color: ps.grey
            TapHandler { onTapped: nu.pressButton() }
        }
        Row {
            visible: nu.state === "event"
            width: parent.width
            spacing: 6
            Rectangle {
                width: 3
                height: eventColumn.height
                radius: 1.5
                color: nu.eventColor
            }
            Column {
                id: eventColumn
                width: parent.width - 9
                spacing: 4
                Text {
                    objectName: "eventTitle"
                    width: parent.width
                    text: nu.eventTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 12
                    color: ps.primary
                }
                Text {
                    width: parent.width
                    text: nu.timeText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: "Geist"; font.pixelSize: 10
                    color: ps.primary
                }
                Text {
                    width: parent.width
                    text: nu.detailText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: "Geist"; font.pixelSize: 9
                    color: ps.grey
                }
            }
        }
    }

    Symbol {
        visible: nu.isButton
        x: card.width - 8 - width
        y: 9
        name: "chevron.right"
        size: 9
        color: ps.grey
    }
}
