#pragma once

#include "calendar/CalendarModels.h"

#include <QLocale>

namespace tindral {

// The one rule for which calendar items are shown: completed reminders go while
// "hideCompletedReminders" is on, all-day events and birthdays while "hideAllDayEvents" is
// on. The settings are read at each call (on the main thread). A list with nothing to leave
// out is handed back as it is, not copied.
QList<EventModel> filterEventsForDisplay(const QList<EventModel>& items);
// The same rule with the two settings given: for work away from the main thread.
QList<EventModel> filterEventsForDisplay(const QList<EventModel>& items, bool hideCompletedReminders,
                                         bool hideAllDayEvents);

// "Today", "Tomorrow", "Yesterday", else the full weekday, the short month and the day in
// the locale ("Friday, Jan 5").
QString relativeDayTitle(const QDateTime& date, const QDateTime& now, const QLocale& locale = QLocale());

} // namespace tindral
