/*
 * Turns providers and ranges into their texts and back, builds date windows with their empty chart
 * buckets, and reads numbers out of JSON. A window goes from make() to makeBuckets(), and
 * bucketKey() brings a service's date text to the same key form, so values can be matched to
 * buckets by string. Windows, keys and labels read the one zone held in zoneSlot(); a caller that
 * replaces it must do so before make(), or midnights and keys belong to different zones.
 */
#include "AnalyticsModel.h"

#include "platform/DateTemplates.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>

namespace tindral {

namespace analytics {

// The page model stores these texts in the settings and reportKey() is built from them; after a
// change to one, an older stored choice falls back to the default.
QString rawValue(AnalyticsProvider provider)
{
    switch (provider) {
    case AnalyticsProvider::datafast:
        return QStringLiteral("datafast");
    case AnalyticsProvider::ga4:
        return QStringLiteral("ga4");
    case AnalyticsProvider::searchConsole:
        return QStringLiteral("searchConsole");
    }
    return {};
}

// The comparison is exact, so "GA4" finds nothing while "ga4" does. A provider left out of
// allProviders is not found either.
std::optional<AnalyticsProvider> providerFromRaw(const QString& raw)
{
    for (AnalyticsProvider p : allProviders)
        if (rawValue(p) == raw)
            return p;
    return std::nullopt;
}

AnalyticsProvider providerOrDefault(const QString& raw)
{
    return providerFromRaw(raw).value_or(AnalyticsProvider::datafast);
}

QString displayName(AnalyticsProvider provider)
{
    switch (provider) {
    case AnalyticsProvider::datafast:
        return QStringLiteral("DataFast");
    case AnalyticsProvider::ga4:
        return QStringLiteral("Google Analytics");
    case AnalyticsProvider::searchConsole:
        return QStringLiteral("Search Console");
    }
    return {};
}

QString shortName(AnalyticsProvider provider)
{
    switch (provider) {
    case AnalyticsProvider::datafast:
        return QStringLiteral("DataFast");
    case AnalyticsProvider::ga4:
        return QStringLiteral("GA4");
    case AnalyticsProvider::searchConsole:
        return QStringLiteral("Search");
    }
    return {};
}

bool hasRealtime(AnalyticsProvider provider)
{
    return provider != AnalyticsProvider::searchConsole;
}

QString rawValue(AnalyticsRange range)
{
    switch (range) {
    case AnalyticsRange::day:
        return QStringLiteral("1D");
    case AnalyticsRange::week:
        return QStringLiteral("7D");
    case AnalyticsRange::month:
        return QStringLiteral("28D");
    case AnalyticsRange::quarter:
        return QStringLiteral("3M");
    }
    return {};
}

std::optional<AnalyticsRange> rangeFromRaw(const QString& raw)
{
    for (AnalyticsRange r : allRanges)
        if (rawValue(r) == raw)
            return r;
    return std::nullopt;
}

AnalyticsRange rangeOrDefault(const QString& raw)
{
    return rangeFromRaw(raw).value_or(AnalyticsRange::week);
}

int dayOffset(AnalyticsRange range)
{
    switch (range) {
    case AnalyticsRange::day:
        return 0;
    case AnalyticsRange::week:
        return -6;
    case AnalyticsRange::month:
        return -27;
    case AnalyticsRange::quarter:
        return -89;
    }
    return 0;
}

int bucketCount(AnalyticsRange range)
{
    // Both end days count: the week gives 1 - (-6) = 7, the quarter 1 - (-89) = 90. A day has
    // offset 0 and would get one bucket, so its 24 hours are a case of their own.
    return range == AnalyticsRange::day ? 24 : 1 - dayOffset(range);
}

QString comparisonPhrase(AnalyticsRange range)
{
    switch (range) {
    case AnalyticsRange::day:
        return QStringLiteral("yesterday");
    case AnalyticsRange::week:
        return QStringLiteral("prev. 7 days");
    case AnalyticsRange::month:
        return QStringLiteral("prev. 28 days");
    case AnalyticsRange::quarter:
        return QStringLiteral("prev. 3 months");
    }
    return {};
}

namespace {
std::optional<QTimeZone>& zoneSlot()
{
    static std::optional<QTimeZone> slot;
    return slot;
}
} // namespace

QTimeZone zone()
{
    std::optional<QTimeZone>& slot = zoneSlot();
    if (!slot)
        slot = QTimeZone::systemTimeZone();
    return *slot;
}

void setZone(const QTimeZone& z)
{
    zoneSlot() = z;
}

QString dayKey(const QDateTime& t)
{
    return t.toTimeZone(zone()).toString(QStringLiteral("yyyy-MM-dd"));
}

QString hourKey(const QDateTime& t)
{
    return t.toTimeZone(zone()).toString(QStringLiteral("yyyy-MM-dd HH"));
}

double doubleValue(const QJsonValue& value)
{
    double result = 0;
    if (value.isDouble()) {
        result = value.toDouble();
    } else if (value.isBool()) {
        result = value.toBool() ? 1 : 0;
    } else if (value.isString()) {
        const QByteArray text = value.toString().toUtf8();
        const char* first = text.constData();
        const char* last = first + text.size();
        double parsed = 0;
        // from_chars ignores the locale and reports where it stopped: "12%" parses as 12 but ends
        // before `last`, so the result stays 0.
        auto [ptr, ec] = std::from_chars(first, last, parsed);
        if (!text.isEmpty() && ec == std::errc() && ptr == last)
            result = parsed;
    }
    // from_chars also accepts "inf" and "nan"; they end here as 0.
    return std::isfinite(result) ? result : 0;
}

qint64 wholeNumber(double value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr double top = 9223372036854775807.0;   // rounds up to 2^63
    // Casting a double outside the range of qint64 is undefined behaviour, so both ends are
    // settled before the cast.
    if (value >= top)
        return std::numeric_limits<qint64>::max();
    if (value <= -top)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

QString reportKey(AnalyticsProvider provider, AnalyticsRange range)
{
    return rawValue(provider) + QLatin1Char('|') + rawValue(range);
}

} // namespace analytics

AnalyticsWindow AnalyticsWindow::make(AnalyticsRange range, const QDateTime& now)
{
    const QTimeZone z = analytics::zone();
    const QDate today = now.toTimeZone(z).date();
    const int n = analytics::dayOffset(range);
    // For a week ending on the 20th, `first` is the 14th, `prevLast` the 13th and `prevFirst` the
    // 7th: two periods of seven days that do not overlap. For a day `n` is 0, and the previous
    // period is yesterday alone.
    const QDate first = today.addDays(n);
    const QDate prevLast = first.addDays(-1);
    const QDate prevFirst = prevLast.addDays(n);
    AnalyticsWindow w;
    w.range = range;
    w.now = now;
    w.end = today.startOfDay(z);
    w.start = first.startOfDay(z);
    w.prevEnd = prevLast.startOfDay(z);
    w.prevStart = prevFirst.startOfDay(z);
    return w;
}

QList<AnalyticsPoint> AnalyticsWindow::makeBuckets() const
{
    const QTimeZone z = analytics::zone();
    const QLocale locale;
    auto hourText = [&](const QDateTime& t) { return t.toTimeZone(z).toString(QStringLiteral("HH:00")); };
    QList<AnalyticsPoint> points;
    const int count = analytics::bucketCount(range);
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        AnalyticsPoint p;
        p.id = i;
        if (range == AnalyticsRange::day) {
            const QDateTime t = start.addSecs(qint64(i) * 3600);
            p.key = analytics::hourKey(t);
            p.label = hourText(t);
            p.detail = datetemplates::format(t, QStringLiteral("EEEdMMM"), z, locale) + QStringLiteral(", ") + hourText(t)
                       + QChar(0x2013) + hourText(t.addSecs(3600));
            // An hour that has begun is not future: at 14:30 the 14:00 bucket is false and the
            // 15:00 one true. Day buckets end with today and keep the default false.
            p.isFuture = t > now;
        } else {
            // Calendar days are added, not multiples of 86400 seconds, because a day of 23 or 25
            // hours would push the later buckets off midnight.
            const QDateTime t = start.toTimeZone(z).date().addDays(i).startOfDay(z);
            p.key = analytics::dayKey(t);
            p.label = datetemplates::format(t, range == AnalyticsRange::week ? QStringLiteral("EEE") : QStringLiteral("dMMM"), z,
                                            locale);
            p.detail = datetemplates::format(t, QStringLiteral("EEEdMMM"), z, locale);
        }
        points.append(p);
    }
    return points;
}

QString AnalyticsWindow::bucketKey(const QString& text, bool plain) const
{
    if (plain) {
        // Thirteen characters reach to the hour, and a space in place of the "T" gives the form of
        // hourKey().
        if (range == AnalyticsRange::day)
            return text.left(13).replace(QLatin1Char('T'), QLatin1Char(' '));
        return text.left(10);
    }
    // An instant needs its zone designator: a text without one names no instant.
    static const QRegularExpression instant(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"));
    if (instant.match(text).hasMatch()) {
        // The pattern checks only the shape; a month 13 passes it and is caught by isValid(). In a
        // zone at +02:00, 23:30Z on the 5th falls into hour 01 of the 6th.
        const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (t.isValid())
            return range == AnalyticsRange::day ? analytics::hourKey(t) : analytics::dayKey(t);
    }
    // Ten characters can match a day bucket but no hour bucket, whose keys have 13.
    return text.left(10);
}

} // namespace tindral
