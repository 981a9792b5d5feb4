#pragma once

// The texts of the analytics views: metric values by their format, changes against the
// previous period, plain chart and list numbers, and the stat strip's captions and badges.
// Anything that is not a finite number reads "—".

#include "AnalyticsModel.h"

#include <QLocale>

namespace tindral::analytics {

QString formatMetricValue(double value, const MetricFormat& format, const QLocale& locale = QLocale());
// A relative change of f ≥ 0: "25%", or "12×" from 10 on.
QString formatChangePercent(double f);
QString formatAnalyticsNumber(double value, const QLocale& locale = QLocale());
// "980 prev. 7 days", or "no earlier data".
QString comparisonCaption(const AnalyticsMetric& metric, AnalyticsRange range, const QLocale& locale = QLocale());

struct ChangeBadge {
    bool up = true;     // the direction of the number
    bool good = true;   // drawn in the rise colour
    QString text;
    bool operator==(const ChangeBadge&) const = default;
};
// Only when the previous value is above 0 and the change is at least half a percent.
std::optional<ChangeBadge> changeBadge(const AnalyticsMetric& metric);

// Rounds to the nearest whole number, halves away from zero; nothing for non-finite values
// or values beyond 64 bits.
std::optional<qint64> roundedWhole(double value);

} // namespace tindral::analytics
