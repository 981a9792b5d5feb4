#pragma once

// The conversions both calendar back ends share, between libical components and the store's
// records: reading items (a series expanded over a span), and writing changes into
// components. Internal to the stores: nothing above platform/ includes this.

#include "CalendarStore.h"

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

// One UID's components: the series itself and its changed occurrences.
struct Series {
    icalcomponent* master = nullptr;
    QList<icalcomponent*> overrides;
};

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
// Every occurrence of one series that overlaps [from, to), at most `maxOccurrences` of its
// rules. `vcal` resolves the zones of the components.
void expand(const Series& series, icalcomponent* vcal, const QString& calendarId, qint64 from, qint64 to,
            QList<StoredItem>& out, int maxOccurrences = 5000);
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
