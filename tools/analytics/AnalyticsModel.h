#pragma once

// The values a web-analytics report is made of, from the three providers' clients through the
// store to the page, and the few routines every client shares: date windows and their chart
// buckets, bucket keys of the services' date texts, numbers out of JSON, report keys.

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <array>
#include <optional>

namespace tindral {

enum class AnalyticsProvider { datafast, ga4, searchConsole };
enum class AnalyticsRange { day, week, month, quarter };

namespace analytics {

inline constexpr std::array<AnalyticsProvider, 3> allProviders{AnalyticsProvider::datafast, AnalyticsProvider::ga4,
                                                               AnalyticsProvider::searchConsole};
inline constexpr std::array<AnalyticsRange, 4> allRanges{AnalyticsRange::day, AnalyticsRange::week, AnalyticsRange::month,
                                                         AnalyticsRange::quarter};

QString rawValue(AnalyticsProvider provider);            // "datafast", "ga4", "searchConsole"
std::optional<AnalyticsProvider> providerFromRaw(const QString& raw);
AnalyticsProvider providerOrDefault(const QString& raw);  // any other text: DataFast
QString displayName(AnalyticsProvider provider);         // "DataFast", "Google Analytics", "Search Console"
QString shortName(AnalyticsProvider provider);           // "DataFast", "GA4", "Search"
bool hasRealtime(AnalyticsProvider provider);

QString rawValue(AnalyticsRange range);                  // "1D", "7D", "28D", "3M"
std::optional<AnalyticsRange> rangeFromRaw(const QString& raw);
AnalyticsRange rangeOrDefault(const QString& raw);        // any other text: the week
int dayOffset(AnalyticsRange range);                     // 0, -6, -27, -89
int bucketCount(AnalyticsRange range);                   // 24, 7, 28, 90
QString comparisonPhrase(AnalyticsRange range);          // "yesterday", "prev. 7 days", …

// The time zone every window and key of the feature uses: the system's, taken at the first use
// and kept for the run. Tests set another.
QTimeZone zone();
void setZone(const QTimeZone& zone);

// "yyyy-MM-dd" and "yyyy-MM-dd HH" of a moment in zone().
QString dayKey(const QDateTime& t);
QString hourKey(const QDateTime& t);

// The number in a decoded JSON value: numbers as they are, true 1 and false 0, a text only when
// the whole text is one number (no white space); anything else, and anything not finite, 0.
double doubleValue(const QJsonValue& value);
// A whole number of a double: the fraction dropped, saturating at the ends of 64 bits, 0 for
// anything not finite.
qint64 wholeNumber(double value);

} // namespace analytics

struct AnalyticsPoint {
    int id = 0;
    QString key;
    QString label;
    QString detail;
    double primary = 0;
    double secondary = 0;
    bool isFuture = false;
    bool operator==(const AnalyticsPoint&) const = default;
};

struct AnalyticsWindow {
    AnalyticsRange range = AnalyticsRange::week;
    QDateTime now;
    QDateTime start;      // midnight of the first day of the current period
    QDateTime end;        // midnight of today
    QDateTime prevStart;
    QDateTime prevEnd;

    static AnalyticsWindow make(AnalyticsRange range, const QDateTime& now);
    // The empty chart buckets, oldest first: 24 hours from today's midnight, or one per day.
    QList<AnalyticsPoint> makeBuckets() const;
    // The bucket key a service's date or time text falls into. A plain text is local wall-clock
    // time whose first characters already are the key; otherwise an instant with "Z" or ±hh:mm,
    // moved into the local zone (unreadable: its first 10 characters).
    QString bucketKey(const QString& text, bool plain) const;
};

struct MetricFormat {
    enum Kind { currency, count, percent, duration, position };
    Kind kind = count;
    QString currencyCode;   // for `currency`
    bool operator==(const MetricFormat&) const = default;
};

struct AnalyticsMetric {
    QString label;
    double value = 0;
    std::optional<double> previous;
    MetricFormat format;
    QString note;
    bool lowerIsBetter = false;
    bool operator==(const AnalyticsMetric&) const = default;
};

struct AnalyticsRow {
    QString name;
    double value = 0;
    std::optional<QString> icon;
    bool operator==(const AnalyticsRow&) const = default;
};

struct AnalyticsList {
    QString title;
    QString unit;
    QList<AnalyticsRow> rows;
    bool operator==(const AnalyticsList&) const = default;
};

struct AnalyticsReport {
    QList<AnalyticsMetric> metrics;
    QList<AnalyticsPoint> points;
    QString primaryLabel;
    QString secondaryLabel;
    QList<AnalyticsList> lists;
    QDateTime fetchedAt;
    bool operator==(const AnalyticsReport&) const = default;
};

struct AnalyticsSite {
    QString id;
    QString name;
    QString detail;
    bool operator==(const AnalyticsSite&) const = default;
};

enum class AnalyticsSetup { ready, needsAPIKey, needsGoogleSignIn, needsSite };

namespace analytics {
// "<provider>|<range>", e.g. "ga4|7D".
QString reportKey(AnalyticsProvider provider, AnalyticsRange range);
} // namespace analytics

} // namespace tindral
