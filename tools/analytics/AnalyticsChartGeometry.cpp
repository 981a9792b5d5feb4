/*
 * Turns a list of points into chart coordinates: bars, a line over them, the tooltip, the labels
 * and the point under the pointer. The plot is cut into slots of equal width, and y grows
 * downwards from 0 to the plot height. Primary values scale the bars and secondary values the
 * line, each against its own maximum. Future points get a stub bar, are left out of the line and
 * cannot be newly hovered. Drawing code can cut the line to a progress, widen it into a strip, and
 * ask for each bar's rise at a given time.
 */
#include "AnalyticsChartGeometry.h"

#include "platform/Spring.h"

#include <algorithm>
#include <QLineF>
#include <cmath>

namespace tindral {

double AnalyticsChartGeometry::maxPrimary() const
{
    // Starting at 1 keeps the divisor above zero for empty or all-zero data. It also means small
    // values are not stretched: a maximum of 0.4 still scales against 1.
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
    // A slot of 10 gives a bar of 6.2; a slot of 40 would give 24.8 and is held to 14.
    return std::clamp(0.62 * slotWidth(), 2.0, 14.0);
}

AnalyticsChartGeometry::BarKind AnalyticsChartGeometry::barKind(int index) const
{
    // The future test comes first, so a future point stays a stub whatever its value. The negated
    // comparison also catches NaN, which fails every comparison.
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
    // The tallest bar takes 92% of the plot, leaving room above it: with a height of 100, half the
    // maximum gives 46. The floor of 4 keeps tiny values taller than the stubs' 3.
    return std::max(points[index].primary / maxPrimary() * 0.92 * plotHeight(), 4.0);
}

double AnalyticsChartGeometry::lineY(int index) const
{
    const double s = std::isfinite(points[index].secondary) ? points[index].secondary : 0;
    // Leaves 3 units at the top and bottom: the maximum lands at y = 3 and zero at plotHeight - 3.
    // Values that are not finite are drawn as zero.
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
        // j counts only the points kept, so x positions follow one another without gaps; while no
        // future point has been skipped, j equals i and the point sits at its slot's centre.
        out.append(QPointF((j + 0.5) * s, lineY(i)));
        ++j;
    }
    return out;
}

// Cuts by length along the path, not by number of points, so the line grows at an even pace. With
// segments of 10 and 30 and a progress of 0.5, 20 units are left to draw: the first segment uses
// 10, and the cut falls a third of the way along the second.
QList<QPointF> AnalyticsChartGeometry::linePortion(const QList<QPointF>& line, double progress)
{
    if (line.size() < 2 || !(progress > 0))
        return {};
    if (progress >= 1)
        return line;
    double total = 0;
    for (int i = 1; i < line.size(); ++i)
        total += QLineF(line[i - 1], line[i]).length();
    double left = progress * total;
    QList<QPointF> out{line.first()};
    for (int i = 1; i < line.size(); ++i) {
        const double step = QLineF(line[i - 1], line[i]).length();
        if (step >= left) {
            // A zero-length step would divide by zero, so its end point is taken as it is.
            out.append(step > 0 ? line[i - 1] + (line[i] - line[i - 1]) * (left / step) : line[i]);
            return out;
        }
        left -= step;
        out.append(line[i]);
    }
    return out;
}

// Returns two points for each line point, one on either side, in the alternating order a triangle
// strip needs. Fewer than two points have no direction and give an empty strip.
QList<QPointF> AnalyticsChartGeometry::lineStrip(const QList<QPointF>& line, double width)
{
    QList<QPointF> out;
    if (line.size() < 2)
        return out;
    const auto normal = [](QPointF from, QPointF to) {
        const QPointF d = to - from;
        const double length = std::hypot(d.x(), d.y());
        return length > 0 ? QPointF(-d.y() / length, d.x() / length) : QPointF(0, 0);
    };
    const double half = width / 2;
    out.reserve(line.size() * 2);
    for (int i = 0; i < line.size(); ++i) {
        const QPointF before = i > 0 ? normal(line[i - 1], line[i]) : normal(line[i], line[i + 1]);
        const QPointF after = i + 1 < line.size() ? normal(line[i], line[i + 1]) : before;
        QPointF bisector = before + after;
        const double length = std::hypot(bisector.x(), bisector.y());
        // When the line turns straight back, the two normals cancel and the bisector has no
        // direction, so the first normal stands in.
        bisector = length > 1e-9 ? bisector / length : before;
        // The mitre: the offset along the bisector that keeps both edges at half the width.
        const double cosine = bisector.x() * after.x() + bisector.y() * after.y();
        // At a right-angle turn the cosine is about 0.71, so the reach is about 1.41 times half
        // the width. Sharp turns would push it towards infinity, hence the cap at twice the width.
        const double reach = std::min(half / std::max(cosine, 1e-9), 2 * width);
        out.append(line[i] + bisector * reach);
        out.append(line[i] - bisector * reach);
    }
    return out;
}

double AnalyticsChartGeometry::barRise(int index, double seconds) const
{
    static const SpringParameters spring{0.55, 0.75};
    // Finding where the spring settles is a search: once, not per bar and frame.
    static const double settle = spring.settlingDuration();
    // Bars start one after another across the wave: with 10 bars, bar 5 starts at half of
    // waveSeconds. Before its start a bar rests at riseFrom.
    const double delay = waveSeconds / std::max(count(), 1) * index;
    const double t = seconds - delay;
    if (!(t > 0))
        return riseFrom;
    // Past the settling time the result is exactly 1, so a finished bar shows no leftover spring
    // motion.
    if (t >= settle - 1e-9)
        return 1;
    return riseFrom + (1 - riseFrom) * spring.position(t);
}

// The last bar's start plus one settling time: with 10 bars, nine tenths of the wave and then the
// spring. The spring values must match those in barRise, or the animation would end too early or
// too late.
double AnalyticsChartGeometry::riseSeconds() const
{
    static const double settle = SpringParameters{0.55, 0.75}.settlingDuration();
    return waveSeconds / std::max(count(), 1) * std::max(count() - 1, 0) + settle;
}

QRectF AnalyticsChartGeometry::barRect(int index, double rise) const
{
    const double s = slotWidth();
    const double w = barWidth();
    const double h = barHeight(index) * rise;
    // The bar is centred in its slot and its lower edge stays at plotHeight, so a changing rise
    // moves only the top.
    return QRectF(index * s + (s - w) / 2, plotHeight() - h, w, h);
}

// Prefers the right of the hovered slot: slot width 20 and index 2 give 66. If the tooltip would
// pass the chart's width, it moves to the left side, but never below 0.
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
    // The number of slots that spans at least 42 units: slots of 10 give 5, slots of 60 give 1.
    // The floor of 1 on the slot width prevents a division by zero and limits the gap to 42.
    return std::max(1, int(std::ceil(42 / std::max(slotWidth(), 1.0))));
}

int AnalyticsChartGeometry::labelStride() const
{
    // Aims for about eight labels but never sets them closer than the gap: 30 points give 4 by
    // count, and slots of 10 raise that to 5.
    return std::max(int(std::ceil(count() / 8.0)), labelGap());
}

// The hovered point, else the latest one that is not in the future; none if there is no such
// point.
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
    // Without an anchor, -100 is farther from every index than the largest possible gap of 42, so
    // no regular label is suppressed.
    const int a = anchor.value_or(-100);
    if (index % labelStride() == 0 && std::abs(index - a) >= labelGap())
        return LabelKind::regular;
    return LabelKind::none;
}

// Keeps the current hover when the chart is empty, x is not finite or the slot lies in the future.
// Positions past either edge select the first or last slot; with slots of 20, x = 47 gives index
// 2.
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
