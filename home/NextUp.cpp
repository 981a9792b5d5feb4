/*
 * Picks one event out of a list and words its time relative to a given moment. Both functions take
 * that moment as a parameter, so a caller passing the same one to both gets a pick and a text that
 * agree. Whether an event runs or has ended is judged on the instants, while today and tomorrow
 * are compared as dates in the given zone.
 */
#include "NextUp.h"

#include "calendar/CalendarDisplay.h"
#include "platform/DateTemplates.h"

#include <cmath>

namespace tindral {

std::optional<EventModel> nextUpEvent(const QList<EventModel>& events, const QDateTime& now)
{
    const QList<EventModel> shown = filterEventsForDisplay(events);
    for (const EventModel& e : shown)
        if (!e.isAllDay && e.end > now)
            return e;
    // Reached only when no timed event is left, so a timed event days ahead still wins over an
    // all-day one.
    for (const EventModel& e : shown)
        if (e.isAllDay)
            return e;
    return std::nullopt;
}

QString eventTimeText(const EventModel& event, const QDateTime& now, const QTimeZone& zone, const QLocale& locale)
{
    const QDate today = now.toTimeZone(zone).date();
    const QDateTime start = event.start.toTimeZone(zone);
    const QDate day = start.date();
    const auto shortTime = [&locale, &zone](const QDateTime& t) {
        return datetemplates::shortTime(t.toTimeZone(zone).time(), locale);
    };

    if (event.isAllDay) {
        if (day == today)
            return QStringLiteral("All day");
        if (day == today.addDays(1))
            return QStringLiteral("Tomorrow · all day");
        return locale.toString(day, QStringLiteral("dddd, MMM d")) + QStringLiteral(" · all day");
    }
    if (event.start <= now)
        return QStringLiteral("Now · until ") + shortTime(event.end);
    if (day == today.addDays(1))
        return QStringLiteral("Tomorrow at ") + shortTime(event.start);
    if (day > today)
        return locale.toString(day, QStringLiteral("ddd, MMM d")) + QStringLiteral(" at ") + shortTime(event.start);

    // Only a start later today gets this far, so ms is above 0 and m at least 1.
    const qint64 ms = now.msecsTo(event.start);
    // Rounded up: 90 s ahead gives 2, and 59 min 1 s gives 60, which reads "in 1h 0m".
    const qint64 m = qint64(std::ceil(double(ms) / 60000.0));
    if (m <= 59)
        return QStringLiteral("in %1 min").arg(m);
    if (m <= 179)
        return QStringLiteral("in %1h %2m").arg(m / 60).arg(m % 60);
    return QStringLiteral("at ") + shortTime(event.start);
}

QString eventTimeText(const EventModel& event, const QDateTime& now)
{
    return eventTimeText(event, now, QTimeZone::systemTimeZone(), QLocale());
}

} // namespace tindral
