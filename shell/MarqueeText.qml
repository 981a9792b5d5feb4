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

    // Horizontal position of the row during a pass (animated).
    property real scrollX: 0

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
    }

    Rectangle {
        x: row.x
        width: row.width
        height: row.height
        color: root.backgroundColor
    }

    Row {
        id: row
        x: marquee.animate ? root.scrollX : 0
        spacing: 20

        Text {
            text: root.text
            textFormat: Text.PlainText
            font: root.font
            color: root.textColor
            maximumLineCount: 1
        }
        Text {
            text: root.text
            textFormat: Text.PlainText
            font: root.font
            color: root.textColor
            maximumLineCount: 1
            opacity: marquee.overflows ? 1 : 0
        }
    }

    MeasureSizeModifier {
        target: row
        onSizeChanged: size => marquee.measure(size.width)
    }

    SequentialAnimation {
        running: marquee.animate
        loops: Animation.Infinite
        PropertyAction { target: root; property: "scrollX"; value: 0 }
        PauseAnimation { duration: marquee.minDuration * 1000 }
        NumberAnimation {
            target: root
            property: "scrollX"
            from: 0
            to: marquee.offset
            duration: marquee.passDuration * 1000
            easing.type: Easing.Linear
        }
    }
}
