import QtQuick
import QtMultimedia
import Tindral.Platform

// The preview panel's window content: the shown location drawn by its kind, with its name
// and details below. The controller decides everything; keys go to it.
Rectangle {
    id: root
    property PreviewPanelController controller: null
    // What is shown, read once from the controller (nothing while there is none).
    readonly property string kind: controller ? controller.kind : ""
    color: "#1e1e1e"
    focus: true
    Keys.onPressed: (event) => { event.accepted = root.controller !== null && root.controller.handleKey(event.key) }

    Item {
        id: stage
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: footer.top; margins: 16 }

        Image {
            anchors.fill: parent
            visible: root.kind === "image"
            source: visible && root.controller ? root.controller.source : ""
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            autoTransform: true
            sourceSize: Qt.size(width * 2, height * 2)
        }
        Image {
            anchors.fill: parent
            visible: root.kind === "pdf"
            source: visible && root.controller ? root.controller.pageSource : ""
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            sourceSize: Qt.size(width * 2, height * 2)
        }
        Flickable {
            anchors.fill: parent
            visible: root.kind === "text"
            clip: true
            contentHeight: textView.implicitHeight
            Text {
                id: textView
                width: parent.width
                text: parent.visible && root.controller ? root.controller.text : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#e8e8e8"
                font.family: "monospace"
                font.pixelSize: 13
            }
        }
        Loader {
            anchors.fill: parent
            active: root.kind === "media"
            sourceComponent: Item {
                MediaPlayer {
                    id: player
                    source: root.controller ? root.controller.source : ""
                    videoOutput: video
                    audioOutput: AudioOutput {}
                    Component.onCompleted: if (source.toString() !== "") play()
                }
                VideoOutput { id: video; anchors.fill: parent }
            }
        }
        ListView {
            anchors.fill: parent
            visible: root.kind === "folder"
            clip: true
            model: visible && root.controller ? root.controller.entries : []
            delegate: Text {
                required property string modelData
                text: modelData
                textFormat: Text.PlainText
                color: "#e8e8e8"
                font.pixelSize: 14
                padding: 2
            }
        }
        Column {
            anchors.centerIn: parent
            visible: root.kind === "other" || root.kind === "link"
            spacing: 12
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                source: visible && root.controller && root.controller.iconName !== ""
                        ? "image://tindralicon/" + root.controller.iconName : ""
                sourceSize: Qt.size(128, 128)
                width: 128; height: 128
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, stage.width)
                text: root.controller ? root.controller.name : ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: "#ffffff"
                font.pixelSize: 18
            }
        }
    }

    Rectangle {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 44
        color: "#2a2a2a"
        Text {
            anchors { left: parent.left; right: position.left; verticalCenter: parent.verticalCenter; leftMargin: 14; rightMargin: 8 }
            text: !root.controller ? ""
                  : root.controller.details === "" ? root.controller.name
                  : root.controller.name + "  ·  " + root.controller.details
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: "#d0d0d0"
            font.pixelSize: 13
        }
        Text {
            id: position
            anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 14 }
            text: !root.controller ? ""
                  : root.kind === "pdf" && root.controller.pageCount > 1
                  ? ("page " + (root.controller.page + 1) + "/" + root.controller.pageCount + "   " + root.controller.position)
                  : root.controller.position
            textFormat: Text.PlainText
            color: "#a0a0a0"
            font.pixelSize: 13
        }
    }
}
