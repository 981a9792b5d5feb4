import QtQuick
import QtQuick.Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.FilePress

// Quality, longest edge and metadata of the next conversions. Every control writes the
// store through the page model; nothing is kept here.
Rectangle {
    id: card
    property FilesPageModel model
    property bool darkMode: true
    readonly property color blue: "#0a84ff"
    readonly property color primary: PanelPalette.primary

    implicitHeight: inner.implicitHeight + 16
    radius: 12
    color: Qt.rgba(primary.r, primary.g, primary.b, 0.045)

    Column {
        id: inner
        x: 10; y: 8
        width: parent.width - 20
        spacing: 7

        Row {
            width: parent.width
            height: 16
            spacing: 8
            Text {
                width: 44; anchors.verticalCenter: parent.verticalCenter
                text: "Quality"; font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10; color: "#8e8e93"
            }
            // The quality slider: steps of 0.05 from 0.10 to 1.00.
            Item {
                id: slider
                objectName: "qualitySlider"
                width: parent.width - 44 - 48 - 16
                height: 16
                enabled: card.model.qualityEnabled
                readonly property real value: card.model.quality
                Rectangle { width: parent.width; height: 4; radius: 2; anchors.verticalCenter: parent.verticalCenter; color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.1) }
                Rectangle {
                    width: Math.max(slider.value * slider.width, 4); height: 4; radius: 2
                    anchors.verticalCenter: parent.verticalCenter
                    color: card.blue; opacity: slider.enabled ? 1 : 0.25
                }
                Rectangle {
                    width: 12; height: 12; radius: 6; color: "white"
                    anchors.verticalCenter: parent.verticalCenter
                    x: Math.min(slider.width - 12, Math.max(slider.value * slider.width - 6, 0))
                    opacity: slider.enabled ? 1 : 0.35
                    border.color: Qt.rgba(0, 0, 0, 0.15)
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: slider.enabled
                    onPressed: (mouse) => card.model.dragQuality(mouse.x, slider.width)
                    onPositionChanged: (mouse) => card.model.dragQuality(mouse.x, slider.width)
                }
            }
            Text {
                width: 48; anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: card.model.qualityText
                font.family: "Geist"; font.weight: Font.DemiBold; font.pixelSize: 10
                color: card.primary
            }
        }

        Row {
            width: parent.width
            height: 22
            spacing: 8
            Text {
                width: 44; anchors.verticalCenter: parent.verticalCenter
                text: "Size"; font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10; color: "#8e8e93"
            }
            // The longest edge: four segments, the chosen one on a sliding blue capsule.
            Rectangle {
                id: segments
                anchors.verticalCenter: parent.verticalCenter
                width: segRow.implicitWidth + 4; height: 24; radius: 12
                color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.06)
                Rectangle {
                    id: thumb
                    y: 2; height: 20; radius: 10; color: card.blue
                    readonly property Item target: segRow.children[card.model.resizeIndex] || null
                    x: target ? target.x + 2 : 2
                    width: target ? target.width : 0
                    Behavior on x { NumberAnimation { duration: Spring.durationMs(0.3, 0.8); easing: Spring.easing(0.3, 0.8) } }
                    Behavior on width { NumberAnimation { duration: Spring.durationMs(0.3, 0.8); easing: Spring.easing(0.3, 0.8) } }
                }
                Row {
                    id: segRow
                    x: 2; y: 2
                    spacing: 2
                    Repeater {
                        model: card.model.resizeLabels
                        AbstractButton {
                            objectName: "resize" + index
                            height: 20
                            width: segText.implicitWidth + 14
                            ToolTip.visible: hovered
                            ToolTip.text: card.model.resizeTooltip(index)
                            onClicked: card.model.setResizeIndex(index)
                            contentItem: Text {
                                id: segText
                                text: modelData
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.family: "Geist"; font.pixelSize: 10
                                font.weight: card.model.resizeIndex === index ? Font.DemiBold : Font.Medium
                                color: card.model.resizeIndex === index ? "white" : Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.7)
                            }
                            background: null
                        }
                    }
                }
            }
            Item { width: Math.max(0, parent.width - 44 - segments.width - pill.width - 24); height: 1 }
            // Metadata: removed (purple) or kept.
            AbstractButton {
                id: pill
                objectName: "metadataPill"
                anchors.verticalCenter: parent.verticalCenter
                readonly property bool roomForWord: inner.width - 44 - segments.width - 24 >= wordMetrics.width + 13 + 16
                height: 22
                width: (roomForWord ? wordMetrics.width + 13 : 9) + 16
                TextMetrics { id: wordMetrics; text: "Metadata"; font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10 }
                ToolTip.visible: hovered
                ToolTip.text: card.model.metadataTooltip
                onClicked: card.model.toggleMetadata()
                background: Rectangle {
                    radius: 11
                    color: card.model.stripMetadata ? "#bf5af2" : Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.06)
                }
                contentItem: Row {
                    id: pillRow
                    leftPadding: 8
                    spacing: 4
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: card.model.stripMetadata ? "eye.slash" : "eye"; size: 9
                        color: card.model.stripMetadata ? "white" : Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.75)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: pill.roomForWord
                        text: "Metadata"; font.family: "Geist"; font.weight: Font.Medium; font.pixelSize: 10
                        color: card.model.stripMetadata ? "white" : Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.75)
                    }
                }
            }
        }
    }
}
