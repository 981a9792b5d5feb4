/*
 * Turns the numbers of a report into the short texts the views show. Values first pass through
 * roundedWhole, which rejects what is not finite or doesn't fit 64 bits, and such values read as a
 * dash. Each format then picks its precision by size, with fewer decimals as numbers grow. Changes
 * against the previous period are worked out as fractions in changeBadge and worded by
 * formatChangePercent.
 */
#include "AnalyticsFormats.h"

#include "AnalyticsClients.h"
#include "platform/CompactCount.h"
#include "platform/CurrencyText.h"

#include <charconv>
#include <cmath>

namespace tindral::analytics {

namespace {

const QString dash = QStringLiteral("—");

// std::to_chars ignores the locale, so the decimal separator is a point everywhere. A number too
// long for the buffer reads as a dash.
QString oneDecimal(double value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (ec != std::errc())
        return dash;
    return QString::fromLatin1(buffer, int(end - buffer));
}

} // namespace

std::optional<qint64> roundedWhole(double value)
{
    // The limit lies just under the largest qint64, about 9.22e18, so llround can't overflow.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return std::nullopt;
    return qint64(std::llround(value));
}

QString formatMetricValue(double value, const MetricFormat& format, const QLocale& locale)
{
    const std::optional<qint64> whole = roundedWhole(value);
    if (!whole)
        return dash;
    switch (format.kind) {
    case MetricFormat::count:
        return formatCompactCount(*whole);
    case MetricFormat::percent: {
        const double p = value * 100;
        // From 10% on the decimal is dropped: 0.256 gives "26%", while 0.034 gives "3.4%". Zero is
        // sent this way too, to read "0%" and not "0.0%".
        if (p >= 10 || p == 0) {
            const auto r = roundedWhole(p);
            return r ? QString::number(*r) + QLatin1Char('%') : dash;
        }
        return oneDecimal(p) + QLatin1Char('%');
    }
    case MetricFormat::duration: {
        // Seconds are rounded before they are split, so 59.6 becomes "1m 0s" and never "60s". From
        // an hour on the seconds are cut off: 3725 gives "1h 2m".
        const qint64 s = *whole;
        if (s < 60)
            return QStringLiteral("%1s").arg(s);
        if (s < 3600)
            return QStringLiteral("%1m %2s").arg(s / 60).arg(s % 60);
        return QStringLiteral("%1h %2m").arg(s / 3600).arg((s % 3600) / 60);
    }
    case MetricFormat::position:
        return value == 0 ? dash : oneDecimal(value);
    case MetricFormat::currency:
        // Amounts lose detail as they grow: two decimals below 100, none from 100, and a compact
        // count behind the symbol from 10000.
        if (value >= 10000)
            return currencytext::symbol(format.currencyCode, locale) + formatCompactCount(*whole);
        return currencytext::amount(value, format.currencyCode, value >= 100 ? 0 : 2, locale);
    }
    return dash;
}

QString formatChangePercent(double f)
{
    // The fraction is compared before rounding, so 9.996 still reads "1000%" and 12.3 reads "12×".
    if (f >= 10) {
        const auto r = roundedWhole(f);
        return r ? QString::number(*r) + QStringLiteral("×") : dash;
    }
    const auto r = roundedWhole(f * 100);
    return r ? QString::number(*r) + QLatin1Char('%') : dash;
}

QString formatAnalyticsNumber(double value, const QLocale& locale)
{
    const std::optional<qint64> whole = roundedWhole(value);
    if (!whole)
        return dash;
    // The unrounded value decides, so 9999.6 is still written out in full, as 10000 in the
    // locale's digits.
    if (value >= 10000)
        return formatCompactCount(*whole);
    return locale.toString(*whole);
}

QString comparisonCaption(const AnalyticsMetric& metric, AnalyticsRange range, const QLocale& locale)
{
    if (!metric.previous)
        return QStringLiteral("no earlier data");
    return formatMetricValue(*metric.previous, metric.format, locale) + QLatin1Char(' ') + comparisonPhrase(range);
}

std::optional<ChangeBadge> changeBadge(const AnalyticsMetric& metric)
{
    // A previous value of zero would divide by zero below, and a negative one would turn the sign
    // of the change round.
    if (!metric.previous || !(*metric.previous > 0) || !std::isfinite(metric.value))
        return std::nullopt;
    const double x = (metric.value - *metric.previous) / *metric.previous;
    // Anything smaller would be worded as "0%"; exactly half a percent rounds up to "1%".
    if (!std::isfinite(x) || std::fabs(x) < 0.005)
        return std::nullopt;
    ChangeBadge badge;
    badge.up = x >= 0;
    // For a metric where lower is better the sense flips: going from 8 to 5 has up false and good
    // true.
    badge.good = badge.up != metric.lowerIsBetter;
    badge.text = formatChangePercent(std::fabs(x));
    return badge;
}

} // namespace tindral::analytics
