#pragma once

#include "ScreenTimeHistory.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>
#include <utility>

namespace tindral {

// The clock, zone and locale a model is made for (the page passes the real ones, tests their
// own).
struct STContext {
    QDateTime now;
    QTimeZone zone = QTimeZone::systemTimeZone();
    QLocale locale;

    QDate today() const { return now.toTimeZone(zone).date(); }
    // The first day of the week that holds `date`, by the locale's first weekday.
    QDate weekStart(QDate date) const;
};

enum class STRange { day, week, month };
QString rangeName(STRange range);   // "day", "week", "month"

// A day, week or month, `offset` periods back from the one holding now.
struct STPeriod {
    STRange range = STRange::day;
    qint64 offset = 0;
    QDateTime start;   // first instant
    QDateTime end;     // first instant after it

    static STPeriod make(STRange range, qint64 offset, const STContext& context);
    // "Today", "Yesterday", "Mon, Mar 3"; "This week", "Last week", "Mar 3 – 9"; "March",
    // "Mar 2024".
    QString title(const STContext& context) const;
    bool operator==(const STPeriod&) const = default;
};

// One bar of the chart: an hour of a day, or a day of a week or month.
struct STBar {
    qint64 id = 0;
    QString axisLabel;
    QString detail;
    QMap<ScreenTimeCategory, double> segments;
    bool emphasized = false;
    double total() const;
    bool operator==(const STBar&) const = default;
};

// A calendar week within a month: bars `first` to `last`.
struct STWeekSpan {
    qint64 id = 0;
    int first = 0;
    int last = 0;
    QString label;    // "3–9", or "1" for a one-day week
    QString detail;   // "Mar 3 – 9"
    bool contains(int bar) const { return bar >= first && bar <= last; }
    bool operator==(const STWeekSpan&) const = default;
};

struct STGridLine {
    double fraction = 0;
    QString label;
    bool operator==(const STGridLine&) const = default;
};

// One application's time in the scope.
struct STAppUsage {
    QString id;
    QString name;
    std::optional<QString> path;
    ScreenTimeCategory category = ScreenTimeCategory::other;
    double seconds = 0;
    bool operator==(const STAppUsage&) const = default;
};

// What the page draws for one period.
struct STModel {
    using DaysIn = std::function<QList<ScreenTimeDay>(const QDateTime&, const QDateTime&)>;

    STPeriod period;
    QList<ScreenTimeDay> days;
    QList<STBar> bars;
    QList<STWeekSpan> weeks;
    double ceiling = 3600;
    QList<STGridLine> grid;
    std::optional<double> average;
    std::optional<double> change;
    QList<ScreenTimeDay> scopeDays;
    std::optional<int> scopeHour;

    static STModel make(const STPeriod& period, const DaysIn& daysIn, std::optional<qint64> selected,
                        std::optional<qint64> selectedWeek, const STContext& context);

    QMap<ScreenTimeCategory, double> categoryTotals() const;
    bool hasData() const;
    QList<STAppUsage> appUsage() const;
};

// Largest first.
QList<std::pair<ScreenTimeCategory, double>> sortedCategoryTotals(const QMap<ScreenTimeCategory, double>& totals);
// "Mar 3 – 9" for [start, end); "Mar 3" for one day.
QString rangeLabel(const QDateTime& start, const QDateTime& end, const STContext& context);
// "Today", "Yesterday", else "Mon, Mar 3".
QString dayLabel(const QDateTime& date, const STContext& context);
QList<STWeekSpan> weekSpans(const QList<ScreenTimeDay>& days, const STContext& context);
// Over the days with use; 0 when none has any.
double dailyAverage(const QList<ScreenTimeDay>& days);
namespace st {
// "0m", "45m", "1h 5m", "2h": whole minutes; negative and non-finite values read "0m". (Its
// own namespace: the closed notch's timers have a formatDuration of their own, "1:02:05".)
QString formatDuration(double seconds);
} // namespace st

} // namespace tindral
