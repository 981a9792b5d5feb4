#pragma once

// Which calendar event the home page calls next, and how its time is worded. Shared by the
// Next Up card, the calendar tile and the thought card. Pure: now, the time zone the days
// are counted in and the locale of the times are given by the caller.

#include "calendar/CalendarModels.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QTimeZone>
#include <optional>

namespace tindral {

// The first timed event (in the given order, after the display filter) that has not ended
// yet, a running one included; else the first all-day event whatever its day; else none.
std::optional<EventModel> nextUpEvent(const QList<EventModel>& events, const QDateTime& now);

// "in 5 min", "in 1h 20m", "at 4:30 PM", "Now · until 5:00 PM", "Tomorrow at 9:00 AM",
// "Fri, Jan 9 at 9:00 AM", "All day", "Tomorrow · all day", "Friday, Jan 9 · all day".
// Minutes are counted up to the next whole minute (30 s ahead reads "in 1 min").
QString eventTimeText(const EventModel& event, const QDateTime& now, const QTimeZone& zone, const QLocale& locale);

// The same with the application's zone and locale, for QML and the cards.
QString eventTimeText(const EventModel& event, const QDateTime& now);

} // namespace tindral
