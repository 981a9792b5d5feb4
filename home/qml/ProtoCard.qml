import QtQuick
import Tindral.Ui
import Tindral.Home

// The card surface of the tool pages: its content padded by 8 on every side on the
// secondary fill at 0.55, in a rounded rectangle of radius 12.
//   ProtoCard { darkMode: page.darkMode; width: parent.width; Text { … } }
// The content is laid out from the top-left of the padded area; the card's implicit size
// follows its children's.
Item {
    id: card

    property bool darkMode: true
    readonly property real padding: 8
    default property alias content: inner.data
    readonly property alias contentItem: inner

    implicitWidth: inner.childrenRect.width + 2 * padding
    implicitHeight: inner.childrenRect.height + 2 * padding

    ProtoStyle { id: ps; darkMode: card.darkMode }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: ps.secondaryFill
        opacity: 0.55
    }
    Item {
        id: inner
        x: card.padding
        y: card.padding
        width: Math.max(0, card.width - 2 * card.padding)
        height: Math.max(0, card.height - 2 * card.padding)
    }
}
