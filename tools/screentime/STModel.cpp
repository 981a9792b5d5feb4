/*
 * Turns recorded days into what the usage chart shows for a day, a week or a month. STPeriod::make
 * fixes the dates, and STModel::make fetches the days through the daysIn callback and builds the
 * bars, scale, averages and the scope that the selection leaves. appUsage then reads scopeDays and
 * scopeHour, while categoryTotals and hasData read the bars, so a selection narrows the app list
 * but not the category totals. Dates are taken in the context's zone throughout, so day boundaries
 * and labels agree.
 */
#include "STModel.h"

#include "platform/DateTemplates.h"

#include <algorithm>
#include <cmath>

namespace tindral {

QDate STContext::weekStart(QDate date) const
{
    const int first = int(locale.firstDayOfWeek());
    // Qt numbers the days from Monday 1 to Sunday 7, and adding 7 keeps the remainder from going
    // negative. With weeks starting on Sunday, a Wednesday gives (3 - 7 + 7) % 7 = 3 days back.
    return date.addDays(-((date.dayOfWeek() - first + 7) % 7));
}

QString rangeName(STRange range)
{
    switch (range) {
    case STRange::day: return QStringLiteral("day");
    case STRange::week: return QStringLiteral("week");
    case STRange::month: break;
    }
    return QStringLiteral("month");
}

// offset counts periods back from the current one, which is 0. The end is exclusive: it is the
// start of the day after the last, so a period's end equals the start of the one after it.
STPeriod STPeriod::make(STRange range, qint64 offset, const STContext& c)
{
    STPeriod p;
    p.range = range;
    p.offset = offset;
    const QDate today = c.today();
    QDate first, next;
    switch (range) {
    case STRange::day:
        first = today.addDays(-offset);
        next = first.addDays(1);
        break;
    case STRange::week:
        first = c.weekStart(today).addDays(-7 * offset);
        next = first.addDays(7);
        break;
    case STRange::month: {
        // addMonths shortens a day the target month lacks, so 31 March less one month is still in
        // February; the first of that month is taken afterwards.
        const QDate anchor = today.addMonths(-int(offset));
        first = QDate(anchor.year(), anchor.month(), 1);
        next = first.addMonths(1);
        break;
    }
    }
    // An offset that leads outside the dates QDate can hold falls back to today alone.
    if (!first.isValid())
        first = today, next = today.addDays(1);
    p.start = first.startOfDay(c.zone);
    p.end = next.startOfDay(c.zone);
    return p;
}

QString STPeriod::title(const STContext& c) const
{
    switch (range) {
    case STRange::day:
        if (offset == 0)
            return QStringLiteral("Today");
        if (offset == 1)
            return QStringLiteral("Yesterday");
        return datetemplates::format(start, QStringLiteral("EEEMMMd"), c.zone, c.locale);
    case STRange::week:
        if (offset == 0)
            return QStringLiteral("This week");
        if (offset == 1)
            return QStringLiteral("Last week");
        return rangeLabel(start, end, c);
    case STRange::month:
        break;
    }
    if (start.toTimeZone(c.zone).date().year() == c.today().year())
        return datetemplates::format(start, QStringLiteral("LLLL"), c.zone, c.locale);
    return datetemplates::format(start, QStringLiteral("MMMy"), c.zone, c.locale);
}

double STBar::total() const
{
    double sum = 0;
    for (double s : segments)
        sum += s;
    return sum;
}

QString rangeLabel(const QDateTime& start, const QDateTime& end, const STContext& c)
{
    const QDate first = start.toTimeZone(c.zone).date();
    // The end is exclusive, so the last day shown is the one before it. A range of one day, or an
    // inverted one, is labelled with its start alone.
    QDate last = end.toTimeZone(c.zone).date().addDays(-1);
    if (!last.isValid())
        last = first;
    if (last > first)
        return datetemplates::formatInterval(first.startOfDay(c.zone), last.startOfDay(c.zone), QStringLiteral("MMMd"),
                                             c.zone, c.locale);
    return datetemplates::format(start, QStringLiteral("MMMd"), c.zone, c.locale);
}

QString dayLabel(const QDateTime& date, const STContext& c)
{
    const QDate d = date.toTimeZone(c.zone).date();
    if (d == c.today())
        return QStringLiteral("Today");
    if (d == c.today().addDays(-1))
        return QStringLiteral("Yesterday");
    return datetemplates::format(date, QStringLiteral("EEEMMMd"), c.zone, c.locale);
}

// Groups days into calendar weeks by index, and expects them in date order. Weeks are cut at the
// ends of the list: with weeks from Monday and a month starting on a Wednesday, the first labels
// are "1–5" and "6–12". A span's id is its position in the result.
QList<STWeekSpan> weekSpans(const QList<ScreenTimeDay>& days, const STContext& c)
{
    QList<STWeekSpan> out;
    int a = 0;
    for (int i = 0; i < days.size(); ++i) {
        const bool last = i == days.size() - 1;
        // The test for the last day comes first and keeps days.at(i + 1) within the list.
        const bool weekEnds = last
                              || c.weekStart(days.at(i + 1).start.toTimeZone(c.zone).date())
                                     != c.weekStart(days.at(i).start.toTimeZone(c.zone).date());
        if (!weekEnds)
            continue;
        STWeekSpan span;
        span.id = out.size();
        span.first = a;
        span.last = i;
        const int dayA = days.at(a).start.toTimeZone(c.zone).date().day();
        const int dayB = days.at(i).start.toTimeZone(c.zone).date().day();
        span.label = dayA == dayB ? QString::number(dayA) : QString::number(dayA) + QStringLiteral("–") + QString::number(dayB);
        span.detail = rangeLabel(days.at(a).start, days.at(i).start.toTimeZone(c.zone).date().addDays(1).startOfDay(c.zone), c);
        out.append(span);
        a = i + 1;
    }
    return out;
}

// Days without use are left out of the divisor: 2 h, 0 and 4 h average 3 h, not 2 h. Without an
// active day the result is 0, which STModel::make treats as no average.
double dailyAverage(const QList<ScreenTimeDay>& days)
{
    double sum = 0;
    int active = 0;
    for (const ScreenTimeDay& d : days) {
        const double t = d.total();
        if (t > 0) {
            sum += t;
            ++active;
        }
    }
    return active == 0 ? 0 : sum / active;
}

namespace st {

QString formatDuration(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0m");
    // Seconds are cut off, not rounded: 59 s gives "0m", 3599 s "59m", 3600 s "1h" and 5400 s "1h
    // 30m".
    const double minutes = std::trunc(seconds / 60);
    if (minutes < 60)
        return QString::number(qint64(minutes)) + QLatin1Char('m');
    // Converting a double beyond the range of qint64 is undefined, so huge values are capped
    // first.
    const qint64 m = minutes > 9.0e15 ? qint64(9.0e15) : qint64(minutes);
    if (m % 60 == 0)
        return QString::number(m / 60) + QLatin1Char('h');
    return QString::number(m / 60) + QStringLiteral("h ") + QString::number(m % 60) + QLatin1Char('m');
}

} // namespace st

namespace {

QString dayAxisLabel(int hour)
{
    switch (hour) {
    case 0: return QStringLiteral("12a");
    case 6: return QStringLiteral("6a");
    case 12: return QStringLiteral("12p");
    case 18: return QStringLiteral("6p");
    default: return {};
    }
}

} // namespace

STModel STModel::make(const STPeriod& period, const DaysIn& daysIn, std::optional<qint64> selected,
                      std::optional<qint64> selectedWeek, const STContext& c)
{
    STModel m;
    m.period = period;
    m.days = daysIn(period.start, period.end);
    if (period.range == STRange::day) {
        // A day without a record still gets its 24 bars, with nothing in them.
        ScreenTimeDay day = m.days.isEmpty() ? screentime::emptyDay(period.start, c.zone) : m.days.first();
        std::optional<int> currentHour;
        if (period.offset == 0)
            currentHour = c.now.toTimeZone(c.zone).time().hour();
        for (int h = 0; h < 24; ++h) {
            STBar bar;
            bar.id = h;
            for (const ScreenTimeApp& app : std::as_const(day.apps)) {
                const double s = h < app.hourly.size() ? app.hourly.at(h) : 0;
                if (s > 0)
                    bar.segments[app.category] += s;
            }
            const QDateTime from = day.start.addSecs(3600 * h);
            const QDateTime to = from.addSecs(3600);
            bar.axisLabel = dayAxisLabel(h);
            bar.detail = datetemplates::format(from, QStringLiteral("j"), c.zone, c.locale) + QStringLiteral(" – ")
                         + datetemplates::format(to, QStringLiteral("j"), c.zone, c.locale);
            bar.emphasized = currentHour && *currentHour == h;
            m.bars.append(bar);
        }
        // An hour's bar is measured against a full hour, so the scale stays the same from day to
        // day. Grid positions are fractions of the ceiling.
        m.ceiling = 3600;
        m.grid = {{0, QStringLiteral("0")}, {0.5, QStringLiteral("30m")}, {1, QStringLiteral("60m")}};
        m.scopeDays = {day};
        // The clamp makes the narrowing to int safe in range while an hour outside the day stays
        // outside it: appUsage then finds no time and lists no apps.
        if (selected)
            m.scopeHour = int(std::clamp<qint64>(*selected, -1, 1000));
        return m;
    }
    const QDate today = c.today();
    for (int i = 0; i < m.days.size(); ++i) {
        const ScreenTimeDay& day = m.days.at(i);
        STBar bar;
        bar.id = i;
        for (const ScreenTimeApp& app : std::as_const(day.apps))
            bar.segments[app.category] += app.total();
        const QDate date = day.start.toTimeZone(c.zone).date();
        if (period.range == STRange::week)
            bar.axisLabel = c.locale.standaloneDayName(date.dayOfWeek(), QLocale::NarrowFormat);
        bar.detail = dayLabel(day.start, c);
        bar.emphasized = date == today;
        m.bars.append(bar);
    }
    if (period.range == STRange::month)
        m.weeks = weekSpans(m.days, c);
    const double average = dailyAverage(m.days);
    if (average > 0)
        m.average = average;
    const STPeriod previous = STPeriod::make(period.range, period.offset + 1, c);
    const double previousAverage = dailyAverage(daysIn(previous.start, previous.end));
    // The change is a fraction of the previous period's average: 3 h after 2 h gives 0.5. It stays
    // unset when either period has no use, which also avoids dividing by zero.
    if (average > 0 && previousAverage > 0)
        m.change = (average - previousAverage) / previousAverage;
    double peak = m.average.value_or(0);
    for (const STBar& bar : std::as_const(m.bars))
        peak = std::max(peak, bar.total());
    const qint64 n = qint64(std::ceil(peak / 3600));
    // The ceiling is 1 h or an even number of hours, so the middle grid line falls on 30 minutes
    // or a whole hour. A peak of 4.2 h rounds up to 5, then to 6, with the middle line at "3h".
    const qint64 hours = n < 2 ? 1 : (n % 2 == 0 ? n : n + 1);
    m.ceiling = double(hours) * 3600;
    m.grid = {{0, QStringLiteral("0")},
              {0.5, hours == 1 ? QStringLiteral("30m") : QString::number(hours / 2) + QLatin1Char('h')},
              {1, QString::number(hours) + QLatin1Char('h')}};
    // A selected bar wins over a selected week. An index or week id that matches nothing here
    // leaves the whole period in scope.
    if (selected && *selected >= 0 && *selected < m.days.size()) {
        m.scopeDays = {m.days.at(int(*selected))};
    } else {
        const auto week = std::find_if(m.weeks.cbegin(), m.weeks.cend(),
                                       [&](const STWeekSpan& w) { return selectedWeek && w.id == *selectedWeek; });
        if (week != m.weeks.cend())
            m.scopeDays = m.days.mid(week->first, week->last - week->first + 1);
        else
            m.scopeDays = m.days;
    }
    return m;
}

// Sums the bars, so the totals cover the whole period whatever is selected.
QMap<ScreenTimeCategory, double> STModel::categoryTotals() const
{
    QMap<ScreenTimeCategory, double> totals;
    for (const STBar& bar : bars)
        for (auto it = bar.segments.cbegin(); it != bar.segments.cend(); ++it)
            totals[it.key()] += it.value();
    return totals;
}

bool STModel::hasData() const
{
    return std::any_of(bars.cbegin(), bars.cend(), [](const STBar& b) { return b.total() > 0; });
}

QList<STAppUsage> STModel::appUsage() const
{
    QList<STAppUsage> out;
    QHash<QString, qsizetype> index;
    for (const ScreenTimeDay& day : scopeDays) {
        for (const ScreenTimeApp& app : day.apps) {
            double s = 0;
            if (scopeHour)
                s = *scopeHour >= 0 && *scopeHour < app.hourly.size() ? app.hourly.at(*scopeHour) : 0;
            else
                s = app.total();
            // The limit applies per day, before merging: 0.6 s on each of two days lists nothing.
            // Written this way, the test drops NaN too.
            if (!(s >= 1))
                continue;
            // Days are merged by bundle ID through the app's position in out; name, path and
            // category stay those of its first listed day. Sorting must wait until the loop is
            // done, as it would make these positions wrong.
            if (auto it = index.constFind(app.bundleID); it != index.constEnd()) {
                out[it.value()].seconds += s;
            } else {
                index.insert(app.bundleID, out.size());
                out.append({app.bundleID, app.name, app.path, app.category, s});
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const STAppUsage& a, const STAppUsage& b) { return a.seconds > b.seconds; });
    return out;
}

QList<std::pair<ScreenTimeCategory, double>> sortedCategoryTotals(const QMap<ScreenTimeCategory, double>& totals)
{
    QList<std::pair<ScreenTimeCategory, double>> out;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        out.append({it.key(), it.value()});
    // Equal totals keep the map's key order, so the list does not reshuffle between calls.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

} // namespace tindral
