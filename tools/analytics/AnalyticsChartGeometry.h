#pragma once

// Where the traffic chart draws everything, from its size and its buckets: slots, bars, the
// line, the tooltip, which axis labels show, and which bucket the pointer hovers.

#include "AnalyticsModel.h"

#include <QList>
#include <QPointF>
#include <optional>

namespace tindral {

struct AnalyticsChartGeometry {
    static constexpr double axisHeight = 12;
    static constexpr double tooltipWidth = 132;

    double width = 0;
    double height = 0;
    QList<AnalyticsPoint> points;

    int count() const { return int(points.size()); }
    double plotHeight() const { return height - axisHeight - 3; }
    double slotWidth() const { return width / std::max(count(), 1); }
    double maxPrimary() const;
    double maxSecondary() const;

    double barWidth() const;
    double barHeight(int index) const;
    enum class BarKind { futureStub, zeroStub, bar };
    BarKind barKind(int index) const;
    double lineY(int index) const;
    // The line through the buckets that are not in the future, left to right.
    QList<QPointF> linePoints() const;

    // The tooltip's left edge for a hovered bucket: right of its slot, or left of it when it
    // would leave the chart (never below 0).
    double tooltipX(int hovered) const;

    int labelGap() const;
    int labelStride() const;
    // The hovered bucket, else the last one that is not in the future.
    std::optional<int> labelAnchor(std::optional<int> hovered) const;
    enum class LabelKind { none, regular, anchor };
    LabelKind labelKind(int index, std::optional<int> hovered) const;

    // The bucket the pointer at `x` hovers: the slot under it; a future slot keeps `current`.
    std::optional<int> hoverAt(double x, std::optional<int> current) const;
};

} // namespace tindral
