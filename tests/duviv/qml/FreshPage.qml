import QtQuick

// A page that does not declare `pageShown`: built anew at every opening.
Item {
    property var vm: null
    implicitHeight: 80
}
