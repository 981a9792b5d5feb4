import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui

// The vertical scroll area of a scrolling page, without indicators. It holds still while an
// inner list of the page has the pointer (the coordinator's `homeInnerScrollActive`); the
// lists inside keep scrolling, since they take the wheel before it.
//   ProtoScrollArea { scrollable: true; contentHeight: page.height; Item { … } }
Flickable {
    id: area

    property bool scrollable: true
    readonly property bool innerScrollActive: VessaViewCoordinator.homeInnerScrollActive

    contentWidth: width
    interactive: scrollable && !innerScrollActive
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    clip: true
}
