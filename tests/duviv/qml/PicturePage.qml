import QtQuick

// A page that draws a picture from the image provider "counted" and does not declare
// `pageShown`: built anew at every opening.
Item {
    property var vm: null
    implicitHeight: 40
    Image {
        width: 16
        height: 16
        source: "image://counted/dot"
    }
}
