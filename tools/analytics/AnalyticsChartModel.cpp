/*
 * Turns a traffic report and a chart size into the values a QML view binds to: bar rectangles, a
 * line path, axis labels and tooltip texts. Nothing derived is cached: the getters compute from
 * the points, the size and the hovered index when a binding reads them, so the two change signals
 * are what keep the view current. A new report or size raises both, a pointer move just the hover
 * one. The hovered index must point into the current points, because the getters index with it
 * directly.
 */
#include "AnalyticsChartModel.h"

#include "AnalyticsFormats.h"
#include "platform/Haptics.h"
#include "shell/ShellSettings.h"

namespace tindral {

AnalyticsChartModel::AnalyticsChartModel(QObject* parent) : QObject(parent) {}

void AnalyticsChartModel::setReport(const QList<AnalyticsPoint>& points, const QString& primaryLabel, const QString& secondaryLabel)
{
    m_geometry.points = points;
    m_primaryLabel = primaryLabel;
    m_secondaryLabel = secondaryLabel;
    // The index belongs to the old report: with bucket 20 of 30 hovered and 7 new buckets, the
    // tooltip getters would read past the list. The reset comes before the signals because
    // bindings may read the getters during the emit.
    m_hovered.reset();
    emit geometryChanged();
    emit hoverChanged();
}

void AnalyticsChartModel::setWidth(qreal w)
{
    if (m_geometry.width == w)
        return;
    m_geometry.width = w;
    emit geometryChanged();
    // The tooltip's left edge depends on the width too, and it notifies through the hover signal.
    emit hoverChanged();
}

void AnalyticsChartModel::setHeight(qreal h)
{
    if (m_geometry.height == h)
        return;
    m_geometry.height = h;
    emit geometryChanged();
    // The dot's height on the line follows from the height and notifies through the hover signal.
    emit hoverChanged();
}

QVariantList AnalyticsChartModel::bars() const
{
    QVariantList out;
    const double s = m_geometry.slotWidth();
    const double w = m_geometry.barWidth();
    for (int i = 0; i < m_geometry.count(); ++i) {
        const auto kind = m_geometry.barKind(i);
        const double h = m_geometry.barHeight(i);
        // Centres the bar in its slot: with slots of 30 and bars of 20, bar 2 starts at 2 * 30 + 5
        // = 65.
        out.append(QVariantMap{{QStringLiteral("x"), i * s + (s - w) / 2},
                               {QStringLiteral("y"), m_geometry.plotHeight() - h},
                               {QStringLiteral("width"), w},
                               {QStringLiteral("height"), h},
                               {QStringLiteral("kind"), kind == AnalyticsChartGeometry::BarKind::bar ? QStringLiteral("bar")
                                                        : kind == AnalyticsChartGeometry::BarKind::zeroStub ? QStringLiteral("zero")
                                                                                                            : QStringLiteral("future")}});
    }
    return out;
}

QString AnalyticsChartModel::linePath() const
{
    QString path;
    const QList<QPointF> points = m_geometry.linePoints();
    // M opens the path and L extends it, so the points (0, 10) and (30, 5) give "M0 10 L30 5"; no
    // points give an empty string.
    for (int i = 0; i < points.size(); ++i)
        path += QStringLiteral("%1%2 %3 ").arg(i == 0 ? QLatin1Char('M') : QLatin1Char('L')).arg(points[i].x()).arg(points[i].y());
    return path.trimmed();
}

QVariantList AnalyticsChartModel::labels() const
{
    QVariantList out;
    for (int i = 0; i < m_geometry.count(); ++i) {
        const auto kind = m_geometry.labelKind(i, m_hovered);
        out.append(QVariantMap{{QStringLiteral("text"), kind == AnalyticsChartGeometry::LabelKind::none ? QString() : m_geometry.points[i].label},
                               {QStringLiteral("anchor"), kind == AnalyticsChartGeometry::LabelKind::anchor}});
    }
    return out;
}

QVariantList AnalyticsChartModel::labelSlots() const
{
    QVariantList out;
    if (m_geometry.count() == 0)
        return out;
    const int stride = m_geometry.labelStride();
    for (int i = 0; i < m_geometry.count(); i += stride)
        out.append(QVariantMap{{QStringLiteral("index"), i}, {QStringLiteral("text"), m_geometry.points[i].label}});
    return out;
}

QString AnalyticsChartModel::anchorText() const
{
    // -1 means there is neither a hovered bucket nor one outside the future, so it must not reach
    // the list.
    const int anchor = labelAnchor();
    return anchor >= 0 ? m_geometry.points[anchor].label : QString();
}

qreal AnalyticsChartModel::tooltipX() const
{
    return m_hovered ? m_geometry.tooltipX(*m_hovered) : 0;
}

qreal AnalyticsChartModel::dotY() const
{
    return m_hovered ? m_geometry.lineY(*m_hovered) : 0;
}

bool AnalyticsChartModel::dotVisible() const
{
    return m_hovered && !m_geometry.points[*m_hovered].isFuture;
}

QString AnalyticsChartModel::tooltipTitle() const
{
    return m_hovered ? m_geometry.points[*m_hovered].detail : QString();
}

QString AnalyticsChartModel::tooltipPrimary() const
{
    return m_hovered ? analytics::formatAnalyticsNumber(m_geometry.points[*m_hovered].primary) : QString();
}

QString AnalyticsChartModel::tooltipSecondary() const
{
    return m_hovered ? analytics::formatAnalyticsNumber(m_geometry.points[*m_hovered].secondary) : QString();
}

void AnalyticsChartModel::hoverAt(qreal x)
{
    // Passing the current bucket lets a pointer over a future slot keep it, so neither haptic nor
    // signal fires there.
    const std::optional<int> next = m_geometry.hoverAt(x, m_hovered);
    if (next == m_hovered)
        return;
    if (read(keys::enableHaptics))
        Haptics::shared().perform(Haptics::Pattern::alignment);
    m_hovered = next;
    emit hoverChanged();
}

void AnalyticsChartModel::leave()
{
    if (!m_hovered)
        return;
    m_hovered.reset();
    emit hoverChanged();
}

} // namespace tindral
