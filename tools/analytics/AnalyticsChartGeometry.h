#pragma once

// Where the traffic chart draws everything, from its size and its buckets: slots, bars, the
// line, the tooltip, which axis labels show, and which bucket the pointer hovers.

#include "AnalyticsModel.h"

#include <QList>
#include <QPointF>
#include <QRectF>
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
    // The part of the line drawn when a share `progress` (0 to 1) of its length is drawn, from
    // its left end: the points passed and one between two points where the pen stands.
    static QList<QPointF> linePortion(const QList<QPointF>& line, double progress);
    // A line of `width` through `line` as a triangle strip: two vertices per point, half the
    // width either side of it along the bisector of its segments (mitred, the mitre capped at
    // twice the width).
    static QList<QPointF> lineStrip(const QList<QPointF>& line, double width);

    // How far a bar has risen `seconds` after the plot started to grow: the bars rise in a
    // wave from left to right within waveSeconds, each on its spring, from 0.02 to 1 (above 1
    // while the spring overshoots).
    static constexpr double waveSeconds = 0.35;
    static constexpr double riseFrom = 0.02;
    double barRise(int index, double seconds) const;
    // The seconds after which every bar stands still.
    double riseSeconds() const;
    // Bar `index` risen to `rise` (see barRise) in the plot's coordinates: centred in its slot,
    // standing on the plot's floor.
    QRectF barRect(int index, double rise = 1) const;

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
