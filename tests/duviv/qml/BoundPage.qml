import QtQuick

// A page whose starting value has a binding of its own: what a build gives it takes the
// binding's place.
Item {
    property var vm: null
    property real grown: 0
    property string label: "bound " + grown
    implicitHeight: 90
}
