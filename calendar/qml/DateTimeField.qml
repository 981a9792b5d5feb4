import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Calendar

// A compact date-time field: the date, and unless `dateOnly` the time, each in a small box
// in the user's locale. A click on the date opens a month calendar; a click on a part
// chooses it, Left and Right move between parts, Up, Down and the wheel step the part,
// digits type into it. DateTimeFieldModel holds the rules; set `value` (and `minimum`) and
// store what `edited` reports.
FocusScope {
    id: field

    property alias value: fieldModel.value
    property alias minimum: fieldModel.minimum
    property alias dateOnly: fieldModel.dateOnly
    property bool darkMode: true
    property int fontSize: 11
    property color accent: "#0a84ff"
    // When set, the month calendar opens within this item's width (the panel shows nothing
    // past its outline); otherwise under the field's left edge.
    property Item popoverBounds: null
    readonly property alias model: fieldModel
    readonly property color primary: darkMode ? "white" : "black"
    readonly property color boxFill: Qt.rgba(primary.r, primary.g, primary.b, 0.08)
    readonly property color popoverFill: darkMode ? "#2a2a2c" : "#f4f4f4"
    readonly property color red: "#ff453a"

    signal edited(date value)

    implicitWidth: boxes.implicitWidth
    implicitHeight: 20
    activeFocusOnTab: true

    Accessible.role: Accessible.EditableText
    Accessible.name: fieldModel.accessibleText

    DateTimeFieldModel {
        id: fieldModel
        onEdited: value => field.edited(value)
    }

    Keys.onPressed: event => { event.accepted = fieldModel.key(event.key, event.text) }
    onActiveFocusChanged: if (!activeFocus) fieldModel.selected = -1

    component Box: Rectangle {
        id: box
        property var segments: []
        property bool isDate: false
        width: partsRow.implicitWidth + 12
        height: field.implicitHeight
        radius: 5
        color: field.boxFill
        // A click beside the parts: the first part of the box (and the calendar for the date).
        MouseArea {
            anchors.fill: parent
            onClicked: {
                field.forceActiveFocus()
                if (box.segments.length > 0)
                    fieldModel.selected = box.segments.find(s => s.editable).index
                if (box.isDate)
                    field.openPopover()
            }
        }
        Row {
            id: partsRow
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                model: box.segments
                Rectangle {
                    id: part
                    required property var modelData
                    // The box this part sits in (its row's parent): the delegate's scope does
                    // not reach the inline component's ids.
                    readonly property bool inDate: parent && parent.parent ? parent.parent.isDate : false
                    readonly property bool chosen: modelData.selected && field.activeFocus
                    width: partText.implicitWidth + (modelData.editable ? 2 : 0)
                    height: partText.implicitHeight + 2
                    radius: 3
                    color: chosen ? field.accent : "transparent"
                    Text {
                        id: partText
                        anchors.centerIn: parent
                        text: part.modelData.text
                        textFormat: Text.PlainText
                        color: part.chosen ? "white" : field.primary
                        // Tabular digits: stepping a part does not shift the others.
                        font.family: "Geist Tabular"; font.pixelSize: field.fontSize
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: part.modelData.editable
                        onClicked: {
                            // Choosing the part rebuilds the parts, this one too: what the
                            // handler needs afterwards is taken before.
                            const owner = field, inDate = part.inDate
                            owner.forceActiveFocus()
                            owner.model.selected = part.modelData.index
                            if (inDate)
                                owner.openPopover()
                        }
                        onWheel: wheel => {
                            if (wheel.angleDelta.y === 0) {
                                wheel.accepted = false
                                return
                            }
                            fieldModel.wheel(part.modelData.index, wheel.angleDelta.y)
                        }
                    }
                }
            }
        }
    }

    function openPopover() {
        fieldModel.openPopover()
        popover.x = popoverX()
        popover.open()
    }
    function popoverX() {
        if (!popoverBounds)
            return 0
        const left = field.mapFromItem(popoverBounds, 0, 0).x
        return Math.round(Math.max(left, Math.min(0, left + popoverBounds.width - popover.width)))
    }

    Row {
        id: boxes
        spacing: 4
        Box { segments: fieldModel.dateSegments; isDate: true }
        Box { visible: !field.dateOnly; segments: fieldModel.timeSegments }
    }

    // The month calendar under the date.
    Popup {
        id: popover
        objectName: "dateTimePopover"
        y: field.height + 4
        x: 0
        margins: 4
        padding: 8
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle { radius: 10; color: field.popoverFill; border.color: field.boxFill }

        Column {
            spacing: 4
            Item {
                width: 7 * 26
                height: 22
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 4
                    text: fieldModel.shownMonthTitle
                    color: field.primary
                    font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 12
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Repeater {
                        model: [{ symbol: "chevron.left", delta: -1 }, { symbol: "chevron.right", delta: 1 }]
                        Rectangle {
                            required property var modelData
                            width: 20; height: 20; radius: 10
                            color: field.boxFill
                            Symbol { anchors.centerIn: parent; name: parent.modelData.symbol; size: 9; color: field.primary }
                            MouseArea { anchors.fill: parent; onClicked: fieldModel.showMonth(parent.modelData.delta) }
                        }
                    }
                }
            }
            Row {
                Repeater {
                    model: fieldModel.weekdaySymbols
                    Text {
                        required property string modelData
                        width: 26
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData
                        color: "gray"
                        font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 9
                    }
                }
            }
            Grid {
                columns: 7
                Repeater {
                    model: fieldModel.monthCells
                    Item {
                        id: dayCell
                        required property var modelData
                        readonly property bool chosen: fieldModel.value, fieldModel.isChosenJd(modelData.jd)
                        readonly property bool usable: fieldModel.minimum, fieldModel.dayEnabledJd(modelData.jd)
                        width: 26; height: 24
                        opacity: !usable ? 0.25 : (fieldModel.inShownMonthJd(modelData.jd) ? 1 : 0.4)
                        Rectangle {
                            anchors.centerIn: parent
                            width: 22; height: 22; radius: 11
                            color: dayCell.chosen ? field.red : (dayMouse.containsMouse && dayCell.usable ? field.boxFill : "transparent")
                        }
                        Text {
                            anchors.centerIn: parent
                            text: dayCell.modelData.day
                            color: dayCell.chosen ? "white" : field.primary
                            font.family: "Geist Tabular"; font.pixelSize: 11
                            font.weight: dayCell.chosen ? Font.DemiBold : Font.Normal
                        }
                        MouseArea {
                            id: dayMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            enabled: dayCell.usable
                            onClicked: {
                                fieldModel.pickJulianDay(dayCell.modelData.jd)
                                popover.close()
                            }
                        }
                    }
                }
            }
        }
    }
}
