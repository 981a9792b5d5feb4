#pragma once

#include "calendar/CalendarModels.h"

#include <QLocale>

namespace tindral {

// The one rule for which calendar items are shown: completed reminders go while
// "hideCompletedReminders" is on, all-day events and birthdays while "hideAllDayEvents" is
// on. The settings are read at each call.
QList<EventModel> filterEventsForDisplay(const QList<EventModel>& items);

// "Today", "Tomorrow", "Yesterday", else the full weekday, the short month and the day in
// the locale ("Friday, Jan 5").
QString relativeDayTitle(const QDateTime& date, const QDateTime& now, const QLocale& locale = QLocale());

} // namespace tindral
