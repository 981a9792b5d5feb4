// The Next Up card: the rest of the day (duplicates once, the day's last event), the third
// line, and the card's state for each of the five access statuses.
#include "TestSupport.h"
#include "home/NextUpCard.h"

#include <QTimeZone>

namespace tindral::test {
namespace {

const QTimeZone kZone("Europe/Berlin");

QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), kZone);
}

EventModel event(const QString& id, const QDateTime& start, int minutes, const QString& title = QStringLiteral("Sync"))
{
    EventModel e;
    e.id = id;
    e.title = title;
    e.start = start;
    e.end = start.addSecs(minutes * 60);
    e.type = EventType::event(AttendanceStatus::unknown);
    e.calendar.title = QStringLiteral("Work <i>team</i>");
    return e;
}

class NextUpCardTest : public ShellFixture {};

TEST_F(NextUpCardTest, RemainingTodayCountsEachEventOnceAfterTheGivenOne)
{
    const QDateTime now = at(10, 9);
    const EventModel a = event("a", at(10, 10), 30);
    const EventModel b = event("b", at(10, 11), 30);
    const EventModel c = event("c", at(10, 15), 60);
    const EventModel ended = event("x", at(10, 7), 30);
    const EventModel tomorrow = event("t", at(11, 10), 30);
    const QList<EventModel> events{ended, a, b, b, c, c, tomorrow};
    EXPECT_EQ(nextup::remainingTodayCount(events, a, now, kZone), 2);
    EXPECT_EQ(nextup::remainingTodayCount(events, b, now, kZone), 1);
    EXPECT_EQ(nextup::remainingTodayCount(events, c, now, kZone), 0);
    EXPECT_EQ(nextup::remainingTodayCount(events, tomorrow, now, kZone), 3);   // not among today's
    // The same events as local times (as the store gives them) count the same.
    QList<EventModel> local = events;
    for (EventModel& e : local) {
        e.start = e.start.toLocalTime();
        e.end = e.end.toLocalTime();
    }
    EXPECT_EQ(nextup::remainingTodayCount(local, a, now, kZone), 2);
    EXPECT_EQ(nextup::remainingTodayCount(local, c, now, kZone), 0);
    // Another event at the same time and of the same title is another event; a repeat of one
    // seen before, even after it, is not.
    const EventModel twin = event("b2", at(10, 11), 30);
    EXPECT_EQ(nextup::remainingTodayCount({a, b, twin, b, c}, a, now, kZone), 3);
    EXPECT_EQ(nextup::remainingTodayCount({a, b, twin, b, c}, twin, now, kZone), 1);

    EXPECT_EQ(nextup::detailText(a, events, now, kZone), QStringLiteral("2 more today"));
    EXPECT_EQ(nextup::detailText(c, events, now, kZone), QStringLiteral("No other events today"));
    EXPECT_EQ(nextup::detailText(tomorrow, events, now, kZone), QStringLiteral("From Work <i>team</i>"));
}

TEST_F(NextUpCardTest, StateForEveryAccessStatus)
{
    using S = nextup::CardState;
    struct Case {
        CalendarAccess access;
        bool hasEvent;
        S state;
    };
    for (const Case& c : {Case{CalendarAccess::denied, true, S::accessOff}, Case{CalendarAccess::restricted, false, S::accessOff},
                          Case{CalendarAccess::notDetermined, false, S::connect},
                          Case{CalendarAccess::fullAccess, true, S::event}, Case{CalendarAccess::fullAccess, false, S::nothing},
                          Case{CalendarAccess::writeOnly, false, S::nothing}}) {
        SCOPED_TRACE(int(c.access));
        EXPECT_EQ(nextup::cardState(c.access, c.hasEvent), c.state);
    }
    // With nothing scheduled the note names this desktop's calendars, no other platform's.
    EXPECT_EQ(nextup::noteText(S::nothing), QStringLiteral("Add events in your calendar app — online accounts sync here too"));
    for (S s : {S::accessOff, S::connect, S::event})
        EXPECT_EQ(nextup::noteText(s), QString());
}

} // namespace
} // namespace tindral::test
