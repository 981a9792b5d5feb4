#include "AnalyticsChartGeometry.h"

#include <algorithm>
#include <cmath>

namespace tindral {

double AnalyticsChartGeometry::maxPrimary() const
{
    double m = 1;
    for (const AnalyticsPoint& p : points)
        if (std::isfinite(p.primary))
            m = std::max(m, p.primary);
    return m;
}

double AnalyticsChartGeometry::maxSecondary() const
{
    double m = 1;
    for (const AnalyticsPoint& p : points)
        if (std::isfinite(p.secondary))
            m = std::max(m, p.secondary);
    return m;
}

double AnalyticsChartGeometry::barWidth() const
{
    return std::clamp(0.62 * slotWidth(), 2.0, 14.0);
}

AnalyticsChartGeometry::BarKind AnalyticsChartGeometry::barKind(int index) const
{
    const AnalyticsPoint& p = points[index];
    if (p.isFuture)
        return BarKind::futureStub;
    if (!(p.primary > 0) || !std::isfinite(p.primary))
        return BarKind::zeroStub;
    return BarKind::bar;
}

double AnalyticsChartGeometry::barHeight(int index) const
{
    if (barKind(index) != BarKind::bar)
        return 3;
    return std::max(points[index].primary / maxPrimary() * 0.92 * plotHeight(), 4.0);
}

double AnalyticsChartGeometry::lineY(int index) const
{
    const double s = std::isfinite(points[index].secondary) ? points[index].secondary : 0;
    return (1 - s / maxSecondary()) * (plotHeight() - 6) + 3;
}

QList<QPointF> AnalyticsChartGeometry::linePoints() const
{
    QList<QPointF> out;
    const double s = slotWidth();
    int j = 0;
    for (int i = 0; i < count(); ++i) {
        if (points[i].isFuture)
            continue;
        out.append(QPointF((j + 0.5) * s, lineY(i)));
        ++j;
    }
    return out;
}

double AnalyticsChartGeometry::tooltipX(int hovered) const
{
    const double s = slotWidth();
    const double right = (hovered + 1) * s + 6;
    if (right + tooltipWidth <= width)
        return right;
    return std::max(hovered * s - tooltipWidth - 6, 0.0);
}

int AnalyticsChartGeometry::labelGap() const
{
    return std::max(1, int(std::ceil(42 / std::max(slotWidth(), 1.0))));
}

int AnalyticsChartGeometry::labelStride() const
{
    return std::max(int(std::ceil(count() / 8.0)), labelGap());
}

std::optional<int> AnalyticsChartGeometry::labelAnchor(std::optional<int> hovered) const
{
    if (hovered)
        return hovered;
    for (int i = count() - 1; i >= 0; --i)
        if (!points[i].isFuture)
            return i;
    return std::nullopt;
}

AnalyticsChartGeometry::LabelKind AnalyticsChartGeometry::labelKind(int index, std::optional<int> hovered) const
{
    const std::optional<int> anchor = labelAnchor(hovered);
    if (anchor && index == *anchor)
        return LabelKind::anchor;
    const int a = anchor.value_or(-100);
    if (index % labelStride() == 0 && std::abs(index - a) >= labelGap())
        return LabelKind::regular;
    return LabelKind::none;
}

std::optional<int> AnalyticsChartGeometry::hoverAt(double x, std::optional<int> current) const
{
    if (count() == 0 || !std::isfinite(x))
        return current;
    const int index = std::clamp(int(std::floor(x / slotWidth())), 0, count() - 1);
    if (points[index].isFuture)
        return current;
    return index;
}

} // namespace tindral
