import QtQuick
import QtQuick.Controls
import Tindral.Shell
import Tindral.Ui

// A round icon button of a job row.
AbstractButton {
    id: button
    property string symbol
    property string tip
    width: visible ? 18 : 0
    height: 18
    ToolTip.visible: hovered
    ToolTip.text: tip
    background: Rectangle { radius: 9; color: Qt.rgba(PanelPalette.primary.r, PanelPalette.primary.g, PanelPalette.primary.b, 0.08) }
    contentItem: Symbol { name: button.symbol; size: 9; color: PanelPalette.primary }
}
