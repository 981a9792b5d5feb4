import QtQuick
import Tindral.Shell

// One metric: label with symbol, value with its caption or wind arrow.
Item {
    id: root
    property var metric: ({})
    readonly property bool hovering: hover.hovered

    implicitHeight: column.implicitHeight + 10
    scale: hovering ? 1.04 : 1
    Behavior on scale { NumberAnimation { duration: 250; easing.type: Easing.OutBack } }
    Accessible.role: Accessible.StaticText
    Accessible.name: (metric.id || "") + " " + (metric.value || "") + " " + (metric.caption || "")

    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: Qt.rgba(1, 1, 1, root.hovering ? 0.18 : 0.08)
        Behavior on color { ColorAnimation { duration: 200 } }
    }
    Column {
        id: column
        x: 7
        y: 5
        width: parent.width - 14
        spacing: 1
        Row {
            spacing: 3
            Symbol { anchors.verticalCenter: parent.verticalCenter; name: root.metric.icon || ""; size: 7; color: Qt.rgba(1, 1, 1, 0.6) }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: (root.metric.id || "").toUpperCase()
                color: Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 8
                font.weight: Font.DemiBold
            }
        }
        Row {
            spacing: 3
            Text {
                id: value
                text: root.metric.value || ""
                color: "white"
                font.pixelSize: 14
                font.weight: Font.Medium
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
            }
            Text {
                visible: (root.metric.caption || "").length > 0
                anchors.baseline: value.baseline
                text: root.metric.caption || ""
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 8
                font.weight: Font.Medium
            }
            Symbol {
                visible: root.metric.hasArrow === true
                anchors.verticalCenter: value.verticalCenter
                name: "location.north.fill"
                size: 7
                rotation: (root.metric.arrow || 0) + (root.hovering ? 12 : 0)
                Behavior on rotation { NumberAnimation { duration: 250 } }
            }
        }
    }
}
