import QtQuick
import Tindral.Platform
import Tindral.FilePress

// The press on its card: the drawn machine with 4 points around it, the card's border dashed
// while files are dragged over.
Item {
    id: frame
    property bool targeted: false
    property bool darkMode: true
    readonly property alias figure: figure

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: frame.darkMode ? Qt.rgba(20 / 255, 21 / 255, 22 / 255, 1) : Qt.rgba(246 / 255, 246 / 255, 245 / 255, 1)
    }
    FilePressFigure {
        id: figure
        objectName: "pressFigure"
        anchors.fill: parent
        anchors.margins: 4
        targeted: frame.targeted
        Accessible.role: Accessible.Graphic
        Accessible.name: figure.accessibleLabel
        Accessible.description: figure.accessibleValue
    }
    DashedOutline {
        anchors.fill: parent
        radius: 16
        dashed: frame.targeted
        color: frame.targeted
               ? (frame.darkMode ? Qt.rgba(242 / 255, 242 / 255, 240 / 255, 0.6) : Qt.rgba(17 / 255, 18 / 255, 19 / 255, 0.6))
               : (frame.darkMode ? Qt.rgba(52 / 255, 54 / 255, 58 / 255, 0.7) : Qt.rgba(200 / 255, 202 / 255, 204 / 255, 0.7))
    }
}
