import QtQuick
import Tindral.Platform
import Tindral.Timers

// A one-line text that changes by crossfading: the old line fades out where it stood while
// the new one fades in over it. Only a real change of `text` starts the fade; the first
// text shows at once.
//   TMStatusLine { width: 200; text: cardState.statusLine; font.pixelSize: 10 }
Item {
    id: line

    property string text
    property color color: "white"
    property font font
    // The spring the change runs with.
    property real response: 0.42
    property real dampingFraction: 0.84

    // What was shown before the latest change; written only here, never bound.
    property string shownBefore
    property bool ready: false

    implicitHeight: current.implicitHeight
    implicitWidth: current.implicitWidth

    onTextChanged: {
        if (!ready || text === shownBefore)
            return
        outgoing.text = shownBefore
        shownBefore = text
        fade.restart()
    }
    Component.onCompleted: {
        shownBefore = text
        ready = true
    }

    Text {
        id: outgoing
        width: line.width
        visible: opacity > 0
        opacity: 0
        textFormat: Text.PlainText
        color: line.color
        font: line.font
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        id: current
        width: line.width
        text: line.text
        textFormat: Text.PlainText
        color: line.color
        font: line.font
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    ParallelAnimation {
        id: fade
        readonly property int ms: Spring.durationMs(line.response, line.dampingFraction)
        NumberAnimation { target: outgoing; property: "opacity"; from: 1; to: 0; duration: fade.ms; easing.type: Easing.InOutQuad }
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: fade.ms; easing.type: Easing.InOutQuad }
    }
}
