/*
 * Splits the plot into equal slots, one per bar, and derives from them how wide bars are and what
 * a point hits. hover and click share slotAt, so both find the same bar for an x and differ in how
 * they treat y and the week row. Column, segment and line heights are scaled against a ceiling the
 * caller passes in, so one chart needs the same ceiling throughout.
 */
#include "STChartGeometry.h"

#include <algorithm>
#include <cmath>

namespace tindral {

double STChartGeometry::slot() const
{
    return plotWidth() / (barCount > 0 ? barCount : 1);
}

double STChartGeometry::barWidth() const
{
    // The slot is negative once width is below gutter, hence the floor at 0. Seven bars in a 308
    // wide plot have slots of 44 and bars of 20.24; 31 bars in 310 have slots of 10 and bars of 6.
    const double s = std::max(0.0, slot());
    return barCount <= 12 ? std::min(28.0, s * 0.46) : s * 0.6;
}

namespace {

// The slot index under x; none when the chart has no usable slot (a plot of no width) or
// x is not a finite point left of the plot's right edge.
std::optional<int> slotAt(const STChartGeometry& g, double x)
{
    const double s = g.slot();
    if (!std::isfinite(s) || s <= 0 || !std::isfinite(x) || x < 0 || x >= g.plotWidth())
        return std::nullopt;
    const double i = std::trunc(x / s);
    // Without bars the slot is the whole plot and i is 0, which this rejects, as it does a
    // quotient rounded up to barCount.
    if (!(i >= 0 && i < g.barCount))
        return std::nullopt;
    return int(i);
}

std::optional<qint64> weekOf(const QList<STWeekSpan>& weeks, int bar)
{
    for (const STWeekSpan& w : weeks)
        if (w.contains(bar))
            return w.id;
    return std::nullopt;
}

} // namespace

STChartGeometry::Target STChartGeometry::hover(double x, double y, const QList<STWeekSpan>& weeks) const
{
    const auto i = slotAt(*this, x);
    if (!i || !std::isfinite(y) || y < 0 || y >= plotHeight() + axisHeight)
        return {};
    if (!weeks.isEmpty() && y >= plotHeight())
        return {std::nullopt, weekOf(weeks, *i)};
    return {i, std::nullopt};
}

STChartGeometry::Target STChartGeometry::click(double x, double y, const QList<STWeekSpan>& weeks) const
{
    const auto i = slotAt(*this, x);
    if (!i || !std::isfinite(y))
        return {};
    // Unlike in hover, y has no limits, and a spot in the week row that no span covers falls
    // through to its bar.
    if (!weeks.isEmpty() && y >= plotHeight()) {
        if (auto w = weekOf(weeks, *i))
            return {std::nullopt, w};
    }
    return {i, std::nullopt};
}

double STChartGeometry::columnHeight(double total, double ceiling, double plotHeight)
{
    if (!std::isfinite(total) || total <= 0 || !std::isfinite(ceiling) || ceiling <= 0 || plotHeight <= 0)
        return 0;
    const double h = std::min(total * plotHeight / ceiling, plotHeight);
    return h < 2 ? 2 : h;
}

double STChartGeometry::segmentGap(int present, double columnHeight)
{
    return present * 4 < columnHeight ? 1 : 0;
}

QList<std::pair<ScreenTimeCategory, double>> STChartGeometry::segments(const STBar& bar, double ceiling, double plotHeight)
{
    QList<std::pair<ScreenTimeCategory, double>> present;
    for (ScreenTimeCategory c : allScreenTimeCategories) {
        const double s = bar.segments.value(c, 0);
        if (std::isfinite(s) && s > 0)
            present.append({c, s});
    }
    const double total = bar.total();
    const double h = columnHeight(total, ceiling, plotHeight);
    if (h <= 0)
        return {};
    const double gap = segmentGap(int(present.size()), h);
    // The gaps are taken out before the height is shared. With h 50 and segments of 2700 and 900
    // s, the gap is 1 and the remaining 49 splits into 36.75 and 12.25.
    const double available = std::max(0.0, h - std::max<qsizetype>(0, present.size() - 1) * gap);
    for (auto& p : present)
        p.second = p.second / total * available;
    return present;
}

double STChartGeometry::valueY(double seconds, double ceiling) const
{
    if (!std::isfinite(seconds) || ceiling <= 0)
        return 0;
    return std::clamp(seconds / ceiling, 0.0, 1.0) * plotHeight();
}

bool STChartGeometry::dimmed(qint64 id, int index, std::optional<qint64> hovered, std::optional<qint64> selected,
                             const std::optional<STWeekSpan>& focusedWeek)
{
    if (hovered)
        return id != *hovered;
    if (selected)
        return id != *selected;
    if (focusedWeek)
        return !focusedWeek->contains(index);
    return false;
}

} // namespace tindral
