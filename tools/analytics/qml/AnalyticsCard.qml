import QtQuick
import Tindral.Ui
import Tindral.Analytics

// The analytics card surface: radius 14, a faint fill and a hairline edge.
Rectangle {
    radius: AnalyticsStyle.cardRadius
    color: PanelPalette.faded(PanelPalette.primary, AnalyticsStyle.cardFill)
    border.width: 0.5
    border.color: PanelPalette.faded(PanelPalette.primary, AnalyticsStyle.cardStroke)
}
