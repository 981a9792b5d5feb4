import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The one-line music peek under the closed notch on a track change: a note and
// "title - artist" scrolling across the rest of the row, in the artwork tint.
Item {
    id: peek

    implicitWidth: row.implicitWidth
    implicitHeight: row.height + 10   // 10 below the line

    MusicLiveActivityModel { id: music }

    Row {
        id: row
        width: peek.width
        height: Math.max(note.height, line.height)
        spacing: 8

        Symbol {
            id: note
            anchors.verticalCenter: parent.verticalCenter
            name: "music.note"
            color: music.neutralTint
            size: 14
        }
        MarqueeText {
            id: line
            anchors.verticalCenter: parent.verticalCenter
            text: music.peekText
            textStyle: "body"
            textColor: music.peekTint
            minDuration: 1.0
            frameWidth: Math.max(0, row.width - note.width - row.spacing)
        }
    }
}
