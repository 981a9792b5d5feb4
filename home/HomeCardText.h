#pragma once

// The texts of the home cards, as pure functions of what they show.

#include "calendar/CalendarModels.h"
#include "shell/DuvivViews.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace tindral {

// The processor load in whole percent, halves away from zero (0.125 → 13, 0.995 → 100).
int cpuPercent(double load);

// A quick access tile's live line: the shelf's count, the processor load, the next event's
// time; none for the other tools.
std::optional<QString> quickAccessLiveLine(DuvivViews view, int shelfCount, double cpu, const QList<EventModel>& events,
                                           const QDateTime& now);
// The tile's tooltip: "Calendar" alone for the calendar, else the title and " — " and the
// live line when there is one.
QString quickAccessTooltip(DuvivViews view, const std::optional<QString>& liveLine);

struct Thought {
    QString text;
    QString attribution;
};
// The day's quotation: one of 60, in turn, changing at local midnight.
Thought thoughtOfTheDay(const QDate& day);
int thoughtCount();

struct DayPartLine {
    QString icon;
    QString text;
};
// The next event of today still to start, else a line for the time of day.
DayPartLine dayPartLine(const QDateTime& now, const QList<EventModel>& events, const QLocale& locale = QLocale());

} // namespace tindral
