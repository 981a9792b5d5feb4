#pragma once

#include "STModel.h"

#include <QList>
#include <optional>

namespace tindral {

// Where things are in the usage chart of a given size: the plot, the slots and bars, the
// heights of a column's segments, and what the pointer is over.
struct STChartGeometry {
    double width = 0;
    double height = 0;
    double gutter = 28;
    double axisHeight = 14;
    int barCount = 0;

    double plotWidth() const { return width - gutter; }
    double plotHeight() const { return height - axisHeight; }
    // A bar's share of the plot's width (the whole plot without bars).
    double slot() const;
    double barWidth() const;

    // What the pointer at (x, y) is over: a bar's index, or a week span's id.
    struct Target {
        std::optional<int> bar;
        std::optional<qint64> week;
        bool operator==(const Target&) const = default;
    };
    // Hover: a bar, a week label (month), or nothing outside the plot and its axis row.
    Target hover(double x, double y, const QList<STWeekSpan>& weeks) const;
    // A click: the week label's span, else the bar of that slot; nothing right of the plot.
    Target click(double x, double y, const QList<STWeekSpan>& weeks) const;

    // A column's height for `total` seconds: 0 for nothing, at least 2, at most the plot.
    static double columnHeight(double total, double ceiling, double plotHeight);
    // 1 between segments when they have room (more than 4 points each), else 0.
    static double segmentGap(int present, double columnHeight);
    // The present categories, productivity first, with the height of each segment.
    static QList<std::pair<ScreenTimeCategory, double>> segments(const STBar& bar, double ceiling, double plotHeight);
    // Height of a value above the plot's bottom, clamped to the plot.
    double valueY(double seconds, double ceiling) const;

    // Whether bar `index` (id `id`) is dimmed: another bar is hovered, else another is
    // selected, else the bar lies outside the focused week.
    static bool dimmed(qint64 id, int index, std::optional<qint64> hovered, std::optional<qint64> selected,
                       const std::optional<STWeekSpan>& focusedWeek);
};

} // namespace tindral
