#pragma once

// The conversions both calendar back ends share, between libical components and the store's
// records: reading items (a series expanded over a span), and writing changes into
// components. Internal to the stores: nothing above platform/ includes this.

#include "CalendarStore.h"

#include <QElapsedTimer>
#include <QHash>
#include <memory>

extern "C" {
#include <libical/ical.h>
}

namespace tindral::ical {

struct ComponentDeleter {
    void operator()(icalcomponent* c) const
    {
        if (c)
            icalcomponent_free(c);
    }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// Text values with their escapes undone; absent properties give none.
QString propText(icalcomponent* comp, icalproperty_kind kind);
std::optional<QString> optionalText(icalcomponent* comp, icalproperty_kind kind);
QString paramText(icalproperty* p, icalparameter_kind kind);

// The zone of a date-time property: its TZID among `vcalendar`'s VTIMEZONEs, else libical's
// zone of that name; UTC for "Z" times; none (floating) otherwise.
icaltimetype resolveZone(icaltimetype t, icalproperty* p, icalcomponent* vcalendar);
// A moment from an iCalendar time: dates at local midnight, floating times in the local
// zone, zoned and UTC times at their instant.
QDateTime toDateTime(const icaltimetype& t);
// An iCalendar time for `moment` in the form of `like` (date, UTC, zoned or floating).
icaltimetype fromDateTime(const QDateTime& moment, const icaltimetype& like);
icalproperty* timeProperty(icalproperty_kind kind, const icaltimetype& t);
void removeAll(icalcomponent* comp, icalproperty_kind kind);
void setText(icalcomponent* comp, icalproperty_kind kind, const std::optional<QString>& text);
void setStamp(icalcomponent* comp, icalproperty_kind kind);
// Adds the VTIMEZONE of a zone the calendar does not describe yet, named by its location.
void ensureTimezone(icalcomponent* vcalendar, const icaltimetype& t);
// The local zone as libical knows it (UTC when it does not).
icaltimezone* localZone();
// The instant of an iCalendar time in seconds since 1970, the way toDateTime reads it.
qint64 secsOf(const icaltimetype& t);
// The time as written (its wall clock, a date at midnight) read as if it were UTC: never
// off from the instant by more than `kWallClockReach`, whatever its zone, and computed
// without working out the zone's transitions.
qint64 wallSecs(const icaltimetype& t);
inline constexpr qint64 kWallClockReach = 16 * 3600;

// What a series that does not repeat reads as, worked out once: its components can then go.
struct FixedSeries {
    QString uid;
    bool hasMaster = false;
    bool masterStartNull = false;   // a master without DTSTART: the series gives no occurrence
    StoredItem master;              // the master's item (its start invalid without DTSTART)
    struct Override {
        QDateTime originalStart;         // its RECURRENCE-ID
        std::optional<StoredItem> item;  // none without DTSTART
    };
    QList<Override> overrides;
};

// One UID's components: the series itself and its changed occurrences; or, for a series that
// does not repeat, what it reads as (`fixed`, the components null).
struct Series {
    icalcomponent* master = nullptr;
    QList<icalcomponent*> overrides;
    std::shared_ptr<const FixedSeries> fixed;
};
// What a series that does not repeat reads as (expandSeries and occurrenceAt answer the same
// from it as from its components).
std::shared_ptr<const FixedSeries> fixedOf(const Series& series, icalcomponent* vcal, const QString& calendarId);

icaltimetype dtstartOf(icalcomponent* comp, icalcomponent* vcal);
icaltimetype recurrenceIdOf(icalcomponent* comp, icalcomponent* vcal);
// The length of an event: DTEND − DTSTART, else DURATION, else a day (all-day) or nothing.
qint64 durationOf(icalcomponent* comp, icalcomponent* vcal, const icaltimetype& start);
bool isRecurringMaster(icalcomponent* comp);
// The series of every UID among `vcal`'s components of `kind`.
QList<Series> seriesOf(icalcomponent* vcal, icalcomponent_kind kind);

StoredItem eventItem(icalcomponent* comp, icalcomponent* vcal, const QString& calendarId, const icaltimetype& start,
                     qint64 duration);
// Whether an item overlaps [from, to) (an item without length: starts in it).
bool overlaps(const StoredItem& item, qint64 from, qint64 to);
// What expanding one series over one asked span may cost. A rule from outside (an
// invitation) can step every second for centuries without ever matching, or match every
// second forever; the budget keeps such a series from holding a reader or filling memory.
struct ExpansionBudget {
    // Occurrences kept for the span; past it the series is cut there.
    int maxOccurrences = 5000;
    // Rule steps: those the rule is foreseen to take through the span (its frequency and BY
    // lists against the span's length), and those counted while it runs. Past it the series
    // is skipped.
    qint64 maxIterations = 200000;
    // Wall time, a guard for what the counts do not foresee; past it the series is skipped.
    qint64 timeLimitMs = 250;
};

enum class ExpansionOutcome {
    complete,
    occurrencesCapped,   // cut at maxOccurrences
    tooManyIterations,   // skipped: no items
    tooSlow,             // skipped: no items
};

struct SeriesExpansion {
    QList<StoredItem> items;
    ExpansionOutcome outcome = ExpansionOutcome::complete;
    // Whether the result follows from the series and the span alone: every outcome but a stop
    // on the wall-time guard, which a busy machine can bring about.
    bool repeatable() const { return outcome != ExpansionOutcome::tooSlow; }
};

// Every occurrence of one series that overlaps [from, to), within `budget`. `vcal` resolves
// the zones of the components. It reads nothing but its arguments and keeps no state, so the
// same series and span give the same items, on any thread.
SeriesExpansion expandSeries(const Series& series, icalcomponent* vcal, const QString& calendarId, qint64 from,
                             qint64 to, const ExpansionBudget& budget = {});
// The occurrence of a series that stands at `originalStart` (its changed form when there is
// one), expanded within `budget`.
std::optional<StoredItem> occurrenceAt(const Series& series, icalcomponent* vcal, const QString& calendarId,
                                       const QDateTime& originalStart, const ExpansionBudget& budget = {});
// Whether a monthly or yearly rule can never give an occurrence, whatever its start (it asks
// for days no month or year has, or for a place in each period's set past what its lists
// can put there). Such a rule gives nothing and is not handed to libical, which would search
// centuries ahead for its first match in one call.
bool neverOccurs(const icalrecurrencetype& rule);
// Whether a series repeats (a master with rules or extra dates).
bool repeats(const Series& series);

// One read of a span over many files: each series goes through expandSeries, the repeating
// ones of a file share a time allowance and those of the whole read another, and the read
// stops taking occurrences at `maxOccurrences`. Each series cut or skipped gets one log line
// (the first few of a read by name, the rest counted in one closing line).
class WindowExpansion {
public:
    static constexpr qint64 fileAllowanceMs = 1500;
    static constexpr qint64 readAllowanceMs = 5000;
    static constexpr int namedLines = 5;

    WindowExpansion(qint64 from, qint64 to, int maxOccurrences, const ExpansionBudget& budget = {});
    ~WindowExpansion();
    WindowExpansion(const WindowExpansion&) = delete;
    WindowExpansion& operator=(const WindowExpansion&) = delete;

    // Appends the occurrences of one file's (or one calendar's) series to `out`, in the
    // series' order. Single events always come through; repeating series are expanded the
    // cheapest foreseen first (rule steps through the span, monthly and yearly day searches
    // last), so that a file's ordinary series come through when its allowance runs out on
    // hostile ones. Says whether the file's items follow from its series and the span alone
    // (`repeatable`: nothing was stopped by a clock or by the read being full) and whether
    // every series came through whole (`whole`: none cut or skipped).
    struct FileOutcome {
        bool repeatable = true;
        bool whole = true;
    };
    FileOutcome addFile(const QList<Series>& series, icalcomponent* vcal, const QString& calendarId,
                        QList<StoredItem>& out);
    // Appends items known from an earlier expansion of the same file and span, counting them
    // against the read's limit.
    void addKnown(const QList<StoredItem>& items, QList<StoredItem>& out);
    bool full() const { return m_taken >= m_maxOccurrences; }
    int skipped() const { return m_skipped; }
    int cut() const { return m_cut; }

private:
    void note(const Series& series, const QString& what);

    qint64 m_from;
    qint64 m_to;
    int m_maxOccurrences;
    ExpansionBudget m_budget;
    QElapsedTimer m_readClock;
    qint64 m_taken = 0;
    int m_skipped = 0;
    int m_cut = 0;
    int m_unnamed = 0;
};
StoredItem todoItem(icalcomponent* comp, const QString& calendarId, icalcomponent* vcal);

icalcomponent* newCalendar();
// The zone new times are written in: the event's own TZID, else the local zone.
icaltimetype zoneForWriting(icalcomponent* existing, icalcomponent* vcal);
// Sets DTSTART and DTEND: dates for all-day events (DTEND the day after the last day), else
// times in `zoneLike`'s zone, whose VTIMEZONE joins `vcal` when `vcal` is given.
void setEventTimes(icalcomponent* comp, icalcomponent* vcal, const StoredEventChange& change, const icaltimetype& zoneLike);
void applyEventFields(icalcomponent* comp, icalcomponent* vcal, const StoredEventChange& change, const icaltimetype& zoneLike);
bool hasItems(icalcomponent* vcal);
// Applies a reminder change to its VTODO: the title, the due day (a due time kept while its
// day stays), the alarms and the completion, and stamps it.
void applyTodoChange(icalcomponent* todo, icalcomponent* vcal, const StoredTodoChange& change);

} // namespace tindral::ical
