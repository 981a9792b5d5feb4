import QtQuick

// The colours of the page blocks in the panel's dark or light appearance:
//   ProtoStyle { id: ps; darkMode: root.darkMode }
QtObject {
    property bool darkMode: true

    readonly property color primary: darkMode ? "white" : "black"
    readonly property color grey: "#8e8e93"
    readonly property color secondaryText: darkMode ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(0, 0, 0, 0.5)
    // The system's fills, from the strongest to the faintest.
    readonly property color secondaryFill: darkMode ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(0, 0, 0, 0.16)
    readonly property color tertiaryFill: darkMode ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.08)
    // The panel's own background, which a selected pill's text takes.
    readonly property color windowBackground: darkMode ? "#1e1e1e" : "#ececec"

    function withOpacity(c, alpha) {
        return Qt.rgba(c.r, c.g, c.b, c.a * alpha)
    }
}
