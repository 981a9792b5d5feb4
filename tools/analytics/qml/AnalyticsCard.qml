import QtQuick
import Tindral.Analytics

// The analytics card surface: radius 14, a faint fill and a hairline edge.
Rectangle {
    radius: AnalyticsStyle.cardRadius
    color: Qt.rgba(1, 1, 1, AnalyticsStyle.cardFill)
    border.width: 0.5
    border.color: Qt.rgba(1, 1, 1, AnalyticsStyle.cardStroke)
}
