import QtQuick
import QtQuick.Controls

// A page that can be kept built while the panel is closed: it counts its arrivals and
// leavings in the test's `counts`, as a page's model is told to appear and disappear.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false
    property bool pageShown: true
    property string label: ""
    readonly property alias menu: menu

    implicitHeight: 120

    Component.onCompleted: if (!isDuvivMeasuring) counts.appeared += 1
    onPageShownChanged: if (pageShown) counts.appeared += 1; else counts.disappeared += 1
    Component.onDestruction: if (!isDuvivMeasuring && pageShown) counts.disappeared += 1

    // What comes into view with the page (as a card that reads its data when shown does).
    Item {
        anchors.fill: parent
        onVisibleChanged: if (visible) counts.inView += 1
    }

    Menu {
        id: menu
        MenuItem { text: "One" }
    }
}
