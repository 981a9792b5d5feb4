/*
 * Filters calendar items by the two hide settings and words a day's title relative to today. The
 * one-argument filter reads the settings and passes them to the three-argument one, which reads
 * none itself.
 */
#include "CalendarDisplay.h"

#include "calendar/CalendarSettings.h"

#include <algorithm>

namespace tindral {

QList<EventModel> filterEventsForDisplay(const QList<EventModel>& items)
{
    return filterEventsForDisplay(items, read(keys::hideCompletedReminders), read(keys::hideAllDayEvents));
}

QList<EventModel> filterEventsForDisplay(const QList<EventModel>& items, bool hideCompleted, bool hideAllDay)
{
    const auto hidden = [hideCompleted, hideAllDay](const EventModel& e) {
        return e.type.isReminder() ? e.type.completed && hideCompleted : e.isAllDay && hideAllDay;
    };
    const auto firstHidden = std::find_if(items.cbegin(), items.cend(), hidden);
    if (firstHidden == items.cend())
        return items;   // shared, not copied
    QList<EventModel> out;
    out.reserve(items.size());
    // Items before firstHidden have already passed the test, so they are copied without a second
    // one: with only the third of five hidden, the first two go straight in.
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        if (it < firstHidden || !hidden(*it))
            out.append(*it);
    return out;
}

QString relativeDayTitle(const QDateTime& date, const QDateTime& now, const QLocale& locale)
{
    // Both instants become local dates first, so 23:50 and 00:10 the next day count as Today and
    // Tomorrow though twenty minutes apart.
    const QDate day = date.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(1))
        return QStringLiteral("Tomorrow");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return locale.toString(day, QStringLiteral("dddd, MMM d"));
}

} // namespace tindral
