import QtQuick
import Tindral.Ui
import Tindral.Analytics
import QtQuick.Controls
import Tindral.Shell

// The header's status chip: "Stale" with a warning, or the live count with its pulse dot.
Rectangle {
    id: chip
    property string text
    property string help
    property bool stale: false
    property bool live: false

    implicitWidth: row.implicitWidth + 14
    implicitHeight: 20
    radius: 10
    color: PanelPalette.faded(PanelPalette.primary, 0.06)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        Symbol {
            visible: chip.stale
            anchors.verticalCenter: parent.verticalCenter
            name: "exclamationmark.triangle.fill"
            size: 8
            color: AnalyticsStyle.fallColor
        }
        AnalyticsPulseDot {
            visible: !chip.stale
            anchors.verticalCenter: parent.verticalCenter
            active: chip.live
        }
        // The live count's digits roll when it changes.
        NumericText {
            objectName: "chipText"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            response: 0.5
            dampingFraction: 0.85
            font.family: "Geist"
            font.pixelSize: 10
            font.weight: Font.Medium
            color: PanelPalette.primary
        }
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && chip.help.length > 0
    ToolTip.text: chip.help
}
