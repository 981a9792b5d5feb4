#include "CalendarDisplay.h"

#include "calendar/CalendarSettings.h"

namespace tindral {

QList<EventModel> filterEventsForDisplay(const QList<EventModel>& items)
{
    const bool hideCompleted = read(keys::hideCompletedReminders);
    const bool hideAllDay = read(keys::hideAllDayEvents);
    QList<EventModel> out;
    for (const EventModel& e : items) {
        if (e.type.isReminder()) {
            if (e.type.completed && hideCompleted)
                continue;
        } else if (e.isAllDay && hideAllDay) {
            continue;
        }
        out.append(e);
    }
    return out;
}

QString relativeDayTitle(const QDateTime& date, const QDateTime& now, const QLocale& locale)
{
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
