// The snapshot of the scanner's state: buckets, current and previous totals and project shares
// of every range, today's timeline, the streak, the active project and the top model.

#include "tools/agentusage/ClaudeLogScanner.h"

#include "platform/DateTemplates.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace tindral {

using namespace claudelog;

namespace {

// One event in the time order. `event` points into a FileState's own event list and owns nothing,
// so an Item must not outlive the table it was made from.
struct Item {
    const Event* event;
    int session;   // index of its session text in this build
};

// What one file adds to cost and lines, placed whole at the file's last date. A file whose work
// spans two days therefore counts entirely in the period holding that last date.
struct CostEntry {
    qint64 dateMs;
    double cost;
    qint64 linesAdded;
};

// Keeps the sum finite: an overflow to infinity becomes the largest double, while NaN and minus
// infinity fail `sum > 0` and become 0. One bad value thus can't leave a total that no later sum
// recovers from.
double addCost(double a, double b)
{
    const double sum = a + b;
    if (!std::isfinite(sum))
        return sum > 0 ? std::numeric_limits<double>::max() : 0.0;
    return sum;
}

} // namespace

// The scanner's events in time order, with their sessions numbered and the files' costs: made
// once while the logs stay as they are, and read by every build until they change.
struct claudelog::SnapshotIndex {
    // Pointers into the scanner's file table, in path order. They hold only while that table is
    // not rearranged, which is why snapshotAt rebuilds the index when the logs or the number of
    // files change.
    std::vector<const FileState*> files;
    std::vector<Item> items;
    std::vector<CostEntry> costs;
    size_t sessionCount = 0;
    qsizetype fileCount = 0;
};

namespace {

// Numbers the sessions, collects costs and sorts every file's events into one list. It takes the
// table by reference and keeps addresses from it, so it must be given the table itself, not a
// temporary copy.
std::shared_ptr<const SnapshotIndex> makeIndex(const QHash<QString, FileState>& files)
{
    auto index = std::make_shared<SnapshotIndex>();
    // Files in path order, so that ties are met in the same order on every build.
    QStringList paths = files.keys();
    paths.sort();
    QHash<QString, int> sessionIds;
    for (const QString& path : paths) {
        const FileState& file = *files.constFind(path);
        index->files.push_back(&file);
        const QString* lastSession = nullptr;
        int lastId = -1;
        for (const Event& e : file.events) {
            // Neighbouring events mostly share a session, so the last one is tried before the
            // hash. Comparing the data pointers first settles strings that share storage without
            // reading their characters.
            if (!lastSession || !(e.session.constData() == lastSession->constData() || e.session == *lastSession)) {
                auto found = sessionIds.find(e.session);
                if (found == sessionIds.end())
                    found = sessionIds.insert(e.session, int(sessionIds.size()));
                // Numbers run from 0 in the order sessions are first met: the first gets 0, the
                // next new one 1. That lets Builder use them directly as positions in
                // m_sessionMarks, whose size is sessionCount.
                lastId = found.value();
                lastSession = &e.session;
            }
            index->items.push_back({&e, lastId});
        }
        // A file without a last date can't be placed in any period, so its cost is left out. One
        // with neither a cost nor added lines would change no total.
        if (file.lastDateMs && (file.cost > 0 || file.linesAdded > 0))
            index->costs.push_back({*file.lastDateMs, file.cost, file.linesAdded});
    }
    // Stable, so events of the same millisecond keep path order and then their order in the file.
    // Each binary search in Builder, and taking the last item as the newest event, depends on this
    // sort.
    std::stable_sort(index->items.begin(), index->items.end(),
                     [](const Item& a, const Item& b) { return a.event->dateMs < b.event->dateMs; });
    index->sessionCount = size_t(sessionIds.size());
    index->fileCount = files.size();
    return index;
}

// Computes a snapshot for one fixed moment, zone and locale. It holds references to the index and
// the history, so both must outlive it. The period totals use m_mark and m_sessionMarks as scratch
// space, so one Builder can't be shared between threads.
class Builder {
public:
    Builder(const SnapshotIndex& index, const QHash<QString, History>& history, const QDateTime& now,
            const QTimeZone& zone, const QLocale& locale)
        : m_history(history), m_now(now.toTimeZone(zone)), m_zone(zone), m_locale(locale), m_files(index.files),
          m_items(index.items), m_costs(index.costs)
    {
        // 0 means "not seen in any period"; m_mark is raised before its first use, so no session
        // starts out as already counted.
        m_sessionMarks.assign(index.sessionCount, 0);
        m_nowMs = m_now.toMSecsSinceEpoch();
        m_today = m_now.date().startOfDay(m_zone);
        // The start of the oldest event's day. Cached days count only before it, so a day covered
        // by the logs is not added a second time from the history. With no events the cutoff is
        // now, and the history alone fills the totals.
        m_cutoffMs = m_items.empty() ? m_nowMs : dayStart(m_items.front().event->dateMs).toMSecsSinceEpoch();
    }

    // The snapshot built at `builtAtMs`, moved on to now without a whole build: when it is the
    // same day and no event or cost falls between then and now, only the live project, the
    // day's comparison (yesterday up to this time) and which buckets lie ahead depend on the
    // time. None when a whole build is needed.
    std::optional<ClaudeSnapshot> advance(const ClaudeSnapshot& last, qint64 builtAtMs)
    {
        // Equal positions for both moments mean that no event lies in [builtAtMs, now). An event
        // dated after the build that has since been reached moves the position and forces a whole
        // build. A clock set back, or a new local day, does so too, since the ranges' bounds would
        // differ.
        if (m_items.empty() || builtAtMs > m_nowMs || m_cutoffMs > builtAtMs
            || QDateTime::fromMSecsSinceEpoch(builtAtMs, m_zone).date() != m_now.date()
            || firstAtOrAfter(builtAtMs) != firstAtOrAfter(m_nowMs))
            return std::nullopt;
        for (const CostEntry& c : m_costs)
            if (c.dateMs >= builtAtMs && c.dateMs < m_nowMs)
                return std::nullopt;
        ClaudeSnapshot s = last;
        const Event& newest = *m_items.back().event;
        // Has to match the 180 s rule in build(), or the live project would depend on which of the
        // two paths made the snapshot.
        s.activeProject = m_nowMs - newest.dateMs < 180'000 ? std::optional<QString>(newest.project) : std::nullopt;
        for (auto& [range, stats] : s.ranges)
            for (ClaudeBucket& b : stats.buckets)
                b.isFuture = b.start > m_now;
        if (auto day = s.ranges.find(ClaudeRange::day); day != s.ranges.end()) {
            const QDate todayDate = m_today.toTimeZone(m_zone).date();
            // Yesterday's part grows with the clock: at 14:30 it ends at 14:30 yesterday, a minute
            // later at 14:31. The other ranges compare with periods that end at a day or month
            // start, so theirs stay as they were.
            day->second.previous = periodTotals(todayDate.addDays(-1).startOfDay(m_zone), m_now.addDays(-1), true);
        }
        return s;
    }

    // Makes everything from the index and the history except the limits, which snapshotAt fills in
    // afterwards.
    ClaudeSnapshot build()
    {
        ClaudeSnapshot s;
        if (!m_items.empty()) {
            const Event& newest = *m_items.back().event;
            s.isEmpty = false;
            s.lastActivity = QDateTime::fromMSecsSinceEpoch(newest.dateMs, QTimeZone::utc());
            if (m_nowMs - newest.dateMs < 180'000)
                s.activeProject = newest.project;
        } else {
            // With no events, cached days alone still make the snapshot count as not empty.
            s.isEmpty = m_history.isEmpty();
        }
        s.topModel = topModel();
        for (ClaudeRange range : allClaudeRanges())
            s.ranges[range] = rangeStats(range);
        timeline(s);
        s.streak = streak();
        return s;
    }

private:
    QDateTime dayStart(qint64 ms) const
    {
        return QDateTime::fromMSecsSinceEpoch(ms, m_zone).date().startOfDay(m_zone);
    }

    // Sums each model's tokens over all files and takes the largest. `order` records ids as first
    // met, by path and then by sorted id, because a QHash has no dependable order. The strict
    // comparison leaves a tie to the earlier id: with A 500 and B 500, A met first, A wins on
    // every build.
    std::optional<QString> topModel() const
    {
        QHash<QString, qint64> sums;
        QStringList order;
        for (const FileState* f : m_files) {
            QStringList ids = f->models.keys();
            ids.sort();
            for (const QString& id : ids) {
                // Must come before the next line, where `sums[id]` inserts the id and would make
                // it look already met.
                if (!sums.contains(id))
                    order.append(id);
                sums[id] = addSaturating(sums.value(id), f->models.value(id));
            }
        }
        std::optional<QString> best;
        qint64 bestTokens = 0;
        for (const QString& id : order) {
            if (!best || sums.value(id) > bestTokens) {
                best = id;
                bestTokens = sums.value(id);
            }
        }
        if (!best)
            return std::nullopt;
        return shortModelName(*best);
    }

    // The position of the first event not earlier than `ms`, or the item count when there is none.
    // With events at 10, 20, 20 and 30, asking for 20 gives 1, 25 gives 3 and 31 gives 4.
    qsizetype firstAtOrAfter(qint64 ms) const
    {
        return std::lower_bound(m_items.begin(), m_items.end(), ms,
                                [](const Item& i, qint64 v) { return i.event->dateMs < v; })
            - m_items.begin();
    }

    // The form in which m_history's keys are looked up; a different format here would simply find
    // no cached days.
    QString dayKey(const QDate& day) const { return day.toString(QStringLiteral("yyyy-MM-dd")); }

    // Totals over [from, to); cached days before the cutoff only when `withHistory`.
    ClaudeTotals periodTotals(const QDateTime& from, const QDateTime& to, bool withHistory)
    {
        ClaudeTotals t;
        const qint64 fromMs = from.toMSecsSinceEpoch(), toMs = to.toMSecsSinceEpoch();
        // A new mark makes all the marks of earlier periods stale at once, with no need to clear
        // the vector for every bucket. A session last marked 4 counts again in period 5, then once
        // only.
        ++m_mark;
        qint64 sessions = 0;
        for (qsizetype i = firstAtOrAfter(fromMs); i < qsizetype(m_items.size()); ++i) {
            const Item& item = m_items[size_t(i)];
            const Event& e = *item.event;
            // The items are sorted, so the first one at or past the end closes the period. The end
            // is exclusive, so an event exactly on a boundary falls in the later bucket only.
            if (e.dateMs >= toMs)
                break;
            t.tokens = addSaturating(t.tokens, e.tokens);
            t.outputTokens = addSaturating(t.outputTokens, e.outputTokens);
            t.messages = addSaturating(t.messages, e.messages);
            t.toolCalls = addSaturating(t.toolCalls, e.toolCalls);
            if (e.isPrompt)
                t.prompts = addSaturating(t.prompts, 1);
            if (m_sessionMarks[size_t(item.session)] != m_mark) {
                m_sessionMarks[size_t(item.session)] = m_mark;
                ++sessions;
            }
        }
        // The costs are in path order, not by date, so all of them are checked.
        for (const CostEntry& c : m_costs) {
            if (c.dateMs >= fromMs && c.dateMs < toMs) {
                t.cost = addCost(t.cost, c.cost);
                t.linesAdded = addSaturating(t.linesAdded, c.linesAdded);
            }
        }
        t.sessions = sessions;
        if (withHistory && !m_history.isEmpty()) {
            // Cached days are read from the day of `from` up to the earlier of the cutoff and the
            // period's end. A day is taken whole once its start lies before that point. The cache
            // adds tokens, messages, tool calls and sessions; cost, lines, prompts and output
            // tokens come from the logs alone.
            const qint64 endMs = std::min(m_cutoffMs, toMs);
            QDate day = QDateTime::fromMSecsSinceEpoch(fromMs, m_zone).date();
            // The guard bounds the walk to 100,000 days, about 273 years, should the dates be far
            // apart.
            for (int guard = 0; guard < 100'000; ++guard) {
                const QDateTime start = day.startOfDay(m_zone);
                if (!start.isValid() || start.toMSecsSinceEpoch() >= endMs)
                    break;
                const auto h = m_history.constFind(dayKey(day));
                if (h != m_history.constEnd()) {
                    t.tokens = addSaturating(t.tokens, h->tokens);
                    t.messages = addSaturating(t.messages, h->messages);
                    t.toolCalls = addSaturating(t.toolCalls, h->toolCalls);
                    t.sessions = addSaturating(t.sessions, h->sessions);
                }
                day = day.addDays(1);
            }
        }
        return t;
    }

    // Shares of the tokens from `from` up to now, from the log events only; cached days take no
    // part. Projects without tokens are dropped. With 300 tokens in one project and 100 in
    // another, the fractions are 0.75 and 0.25.
    QList<ClaudeProjectShare> projects(const QDateTime& from)
    {
        QHash<QString, qint64> byProject;
        QStringList order;
        const qint64 fromMs = from.toMSecsSinceEpoch();
        for (qsizetype i = firstAtOrAfter(fromMs); i < qsizetype(m_items.size()); ++i) {
            const Event& e = *m_items[size_t(i)].event;
            if (e.dateMs >= m_nowMs)
                break;
            auto it = byProject.find(e.project);
            if (it == byProject.end()) {
                it = byProject.insert(e.project, 0);
                order.append(e.project);
            }
            *it = addSaturating(*it, e.tokens);
        }
        qint64 total = 0;
        QList<ClaudeProjectShare> shares;
        for (const QString& name : order) {
            const qint64 tokens = byProject.value(name);
            total = addSaturating(total, tokens);
            if (tokens > 0)
                shares.append({name, tokens, 0});
        }
        // Largest first. Equal projects keep the order in which their first events came, so rows
        // don't swap places between builds.
        std::stable_sort(shares.begin(), shares.end(),
                         [](const ClaudeProjectShare& a, const ClaudeProjectShare& b) { return a.tokens > b.tokens; });
        total = std::max<qint64>(total, 1);
        for (ClaudeProjectShare& p : shares)
            p.fraction = double(p.tokens) / double(total);
        return shares;
    }

    QString hourLabel(const QDateTime& d) const
    {
        return QStringLiteral("%1:00").arg(d.toTimeZone(m_zone).time().hour(), 2, 10, QLatin1Char('0'));
    }
    QString templ(const QDateTime& d, const QString& t) const { return datetemplates::format(d, t, m_zone, m_locale); }

    // Works out a range's first moment, its number of buckets and the period it is compared with,
    // then fills each from periodTotals. The current total is computed on its own rather than
    // summed from the buckets, because a session active in several of them must count once.
    ClaudeRangeStats rangeStats(ClaudeRange range)
    {
        ClaudeRangeStats stats;
        const QDate todayDate = m_today.toTimeZone(m_zone).date();
        QDateTime first, previousFrom, previousTo;
        int count = 0;
        switch (range) {
        case ClaudeRange::day:
            first = m_today;
            count = 24;
            previousFrom = todayDate.addDays(-1).startOfDay(m_zone);
            previousTo = m_now.addDays(-1);
            break;
        case ClaudeRange::week:
            // Seven days with today included. If today is the 20th, the buckets run from the 14th
            // to the 20th and the previous period covers the 7th to the 13th, as its end is
            // exclusive.
            first = todayDate.addDays(-6).startOfDay(m_zone);
            count = 7;
            previousFrom = todayDate.addDays(-13).startOfDay(m_zone);
            previousTo = first;
            break;
        case ClaudeRange::month:
            // Thirty days ending today, not a calendar month; the previous period is the thirty
            // days before them.
            first = todayDate.addDays(-29).startOfDay(m_zone);
            count = 30;
            previousFrom = todayDate.addDays(-59).startOfDay(m_zone);
            previousTo = first;
            break;
        case ClaudeRange::year: {
            // The year is twelve calendar months ending with the current one. In May 2024 it
            // starts on 1 June 2023, and the previous period runs from 1 June 2022 up to that day.
            // Counting from the 1st keeps addMonths from shortening a date such as the 31st.
            const QDate monthStart(m_now.date().year(), m_now.date().month(), 1);
            first = monthStart.addMonths(-11).startOfDay(m_zone);
            count = 12;
            previousFrom = monthStart.addMonths(-23).startOfDay(m_zone);
            previousTo = first;
            break;
        }
        }
        const QDate firstDate = first.toTimeZone(m_zone).date();
        for (int k = 0; k < count; ++k) {
            ClaudeBucket b;
            b.id = k;
            QDateTime start, end;
            switch (range) {
            case ClaudeRange::day:
                start = first.addSecs(3600LL * k);
                end = start.addSecs(3600);
                b.label = hourLabel(start);
                b.detail = templ(start, QStringLiteral("MMMd")) + QStringLiteral(", ") + hourLabel(start)
                    + QChar(0x2013) + hourLabel(end);
                break;
            case ClaudeRange::week:
            case ClaudeRange::month:
                // Steps by calendar date, not by 24 hours, so buckets still begin at the local
                // day's start across a clock change.
                start = firstDate.addDays(k).startOfDay(m_zone);
                end = firstDate.addDays(k + 1).startOfDay(m_zone);
                b.label = templ(start, range == ClaudeRange::week ? QStringLiteral("EEE") : QStringLiteral("MMMd"));
                b.detail = templ(start, QStringLiteral("MMMd"));
                break;
            case ClaudeRange::year:
                start = firstDate.addMonths(k).startOfDay(m_zone);
                end = firstDate.addMonths(k + 1).startOfDay(m_zone);
                b.label = templ(start, QStringLiteral("MMM"));
                b.detail = templ(start, QStringLiteral("MMMMyyyy"));
                break;
            }
            // Buckets shorter than a day take no cached days: the cache has whole days only.
            const ClaudeTotals t = periodTotals(start, end, range != ClaudeRange::day);
            b.start = start.toUTC();
            b.messages = t.messages;
            b.toolCalls = t.toolCalls;
            b.tokens = t.tokens;
            // A bucket that starts exactly now is not ahead. advance() repeats this test, so the
            // two must stay alike.
            b.isFuture = start > m_now;
            stats.buckets.append(b);
        }
        // Ends at now, while the last bucket runs to its full end. An event dated later than now
        // can therefore show in a bucket without being in this total.
        stats.current = periodTotals(first, m_now, true);
        stats.previous = periodTotals(previousFrom, previousTo, true);
        stats.projects = projects(first);
        return stats;
    }

    // Joins today's events into stretches of work, then turns each into a segment whose intensity
    // is relative to the busiest stretch. Events without messages are passed over, so they neither
    // start a stretch nor extend one.
    void timeline(ClaudeSnapshot& s) const
    {
        struct Stretch {
            qint64 start, end, messages;
            QList<std::pair<QString, qint64>> projects;
        };
        QList<Stretch> stretches;
        const qint64 todayMs = m_today.toMSecsSinceEpoch();
        std::optional<qint64> firstToday;
        for (qsizetype i = firstAtOrAfter(todayMs); i < qsizetype(m_items.size()); ++i) {
            const Event& e = *m_items[size_t(i)].event;
            if (e.messages < 1)
                continue;
            if (!firstToday)
                firstToday = e.dateMs;
            // The gap is measured from the stretch's latest event, not its start. Events at 10:00,
            // 10:04 and 10:08 form one stretch; one at 10:13 is exactly five minutes on and starts
            // another.
            if (!stretches.isEmpty() && e.dateMs - stretches.last().end < 300'000) {
                Stretch& st = stretches.last();
                st.end = e.dateMs;
                // Counts one per event, whatever the event's own `messages` says; the projects'
                // counts go the same way.
                ++st.messages;
                auto found = std::find_if(st.projects.begin(), st.projects.end(),
                                          [&](const auto& p) { return p.first == e.project; });
                if (found == st.projects.end())
                    st.projects.append({e.project, 1});
                else
                    ++found->second;
            } else {
                stretches.append({e.dateMs, e.dateMs, 1, {{e.project, 1}}});
            }
        }
        QList<double> rates;
        double largest = 0;
        for (const Stretch& st : stretches) {
            // At least one minute, since a stretch of a single event has no length and would
            // divide by zero. Three events over eight minutes give 0.375 a minute and a lone event
            // gives 1; side by side, their intensities are 0.375 and 1.
            const double minutes = std::max(1.0, double(st.end - st.start) / 60'000.0);
            rates.append(double(st.messages) / minutes);
            largest = std::max(largest, rates.last());
        }
        if (stretches.isEmpty())
            largest = 1;
        largest = std::max(largest, 0.001);
        for (qsizetype i = 0; i < stretches.size(); ++i) {
            const Stretch& st = stretches[i];
            ClaudeSegment seg;
            seg.id = int(i);
            seg.start = QDateTime::fromMSecsSinceEpoch(st.start, QTimeZone::utc());
            // Gives even a single event a segment one minute long.
            seg.end = QDateTime::fromMSecsSinceEpoch(std::max(st.end, st.start + 60'000), QTimeZone::utc());
            // Starting below any count lets the first project be taken; the strict comparison then
            // leaves a tie to the project met first in the stretch.
            qint64 best = -1;
            for (const auto& p : st.projects) {
                if (p.second > best) {
                    best = p.second;
                    seg.project = p.first;
                }
            }
            seg.messages = st.messages;
            seg.intensity = std::min(1.0, rates[i] / largest);
            s.segments.append(seg);
        }
        if (firstToday) {
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(*firstToday, m_zone);
            // Rounds the first event down to its local hour: 10:42 gives 10:00. If that local time
            // is not valid, the event's own time is used.
            const QDateTime hour(local.date(), QTime(local.time().hour(), 0), m_zone);
            s.timelineStart = (hour.isValid() ? hour : local).toUTC();
        }
    }

    // One event within the local day is enough. Failing that, a cached day counts if it has
    // messages, so a streak can reach back past the oldest log.
    bool activeOn(const QDate& day) const
    {
        const qint64 from = day.startOfDay(m_zone).toMSecsSinceEpoch();
        const qint64 to = day.addDays(1).startOfDay(m_zone).toMSecsSinceEpoch();
        const qsizetype i = firstAtOrAfter(from);
        if (i < qsizetype(m_items.size()) && m_items[size_t(i)].event->dateMs < to)
            return true;
        const auto h = m_history.constFind(dayKey(day));
        return h != m_history.constEnd() && h->messages > 0;
    }

    // Counts active days backwards. A day still without activity does not break the streak: with
    // work on the 17th, 18th and 19th and none yet today, the 20th, the count starts from
    // yesterday and gives 3. If yesterday was idle too, it is 0.
    qint64 streak() const
    {
        QDate day = m_now.date();
        if (!activeOn(day))
            day = day.addDays(-1);
        qint64 n = 0;
        while (activeOn(day)) {
            ++n;
            day = day.addDays(-1);
        }
        return n;
    }

    const QHash<QString, History>& m_history;
    QDateTime m_now;
    QTimeZone m_zone;
    QLocale m_locale;
    const std::vector<const FileState*>& m_files;
    const std::vector<Item>& m_items;
    const std::vector<CostEntry>& m_costs;
    // For each session number, the mark of the last period that counted it.
    std::vector<quint32> m_sessionMarks;
    quint32 m_mark = 0;
    qint64 m_nowMs = 0;
    qint64 m_cutoffMs = 0;
    QDateTime m_today;
};

} // namespace

// Builds from scratch and leaves the scanner's kept index and last build alone. The index is a
// temporary that lives until the end of the return expression, just long enough for the Builder
// that refers to it. The limits are not set here.
ClaudeSnapshot ClaudeLogScanner::buildSnapshot(const QDateTime& now) const
{
    const QTimeZone zone = m_zone.value_or(QTimeZone::systemTimeZone());
    const QLocale locale = m_locale.value_or(QLocale());
    return Builder(*makeIndex(m_files), m_history, now, zone, locale).build();
}

// The cheaper path: it keeps the index between calls and moves the last build on where it can. It
// only reads m_dirty and m_lastBuild; it neither clears the one nor stores the result in the
// other.
ClaudeSnapshot ClaudeLogScanner::snapshotAt(const QDateTime& now)
{
    const QTimeZone zone = m_zone.value_or(QTimeZone::systemTimeZone());
    const QLocale locale = m_locale.value_or(QLocale());
    // The index goes with any change of the logs (and with a file added or gone, whose
    // state may have moved in the table).
    if (m_dirty || !m_index || m_index->fileCount != m_files.size())
        m_index = makeIndex(m_files);
    Builder builder(*m_index, m_history, now, zone, locale);
    // Zone and locale must match because the last build's day bounds and labels were made with
    // them.
    if (!m_dirty && m_lastBuild && m_lastBuild->zone == zone && m_lastBuild->locale == locale) {
        if (auto moved = builder.advance(m_lastBuild->snapshot, m_lastBuild->at.toMSecsSinceEpoch())) {
            // The limits don't come from the logs, so the current ones replace those carried over
            // in the last build.
            moved->limits = m_limits;
            return *moved;
        }
    }
    ClaudeSnapshot snapshot = builder.build();
    snapshot.limits = m_limits;
    return snapshot;
}

} // namespace tindral
