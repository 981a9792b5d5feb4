import QtQuick
import Tindral.Platform
import Tindral.Shell

// A one-line label that scrolls its text sideways in an endless loop when it does not
// fit `frameWidth`; text that fits shows once and stays still. The scrolling rules live
// in MarqueeTextState.
//   MarqueeText { text: title; font.pixelSize: 12; textStyle: "subheadline"; frameWidth: 100 }
Item {
    id: root

    property string text
    property font font
    // Text style whose point size sets the label's height (1.3 × that size).
    property string textStyle: "body"
    property color textColor: "white"
    property color backgroundColor: "transparent"
    // Pause before each scroll pass, in seconds.
    property real minDuration: 1.0
    property real frameWidth: 100

    implicitWidth: frameWidth
    implicitHeight: marquee.frameHeight
    width: frameWidth
    height: marquee.frameHeight
    clip: true

    MarqueeTextState {
        id: marquee
        text: root.text
        frameWidth: root.frameWidth
        minDuration: root.minDuration
        textStyle: root.textStyle
        // Placed at scrollX (0 whenever the text is not scrolling) by the state itself.
        row: row
        // No frames while the label or its window is hidden.
        shown: root.visible && root.Window.window !== null && root.Window.window.visible
    }

    // The two copies over their background, moved as one.
    Item {
        id: row
        width: copies.width
        height: copies.height

        Rectangle {
            anchors.fill: parent
            color: root.backgroundColor
        }

        // Each copy is laid out once and kept as a picture: a pass moves the row and draws
        // nothing again.
        Row {
            id: copies
            spacing: 20

            TextPicture {
                text: root.text
                font: root.font
                color: root.textColor
            }
            TextPicture {
                text: root.text
                font: root.font
                color: root.textColor
                opacity: marquee.overflows ? 1 : 0
            }
        }
    }

    MeasureSizeModifier {
        target: copies
        onSizeChanged: size => marquee.measure(size.width)
    }
}
