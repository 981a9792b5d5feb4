// The calendar hub: its timing and detail texts in a fixed locale, who may add, the split of
// events and reminders, and its actions over the real store on .ics files in a temporary
// folder — Delete takes out one occurrence and reloads in order; a tick writes completion.
#include "calendar/CalendarFixture.h"
#include "calendar/CalendarManager.h"
#include "home/CalendarHub.h"
#include "shell/VessaViewCoordinator.h"

#include <QSignalSpy>
#include <memory>

namespace tindral::test {
namespace {

// A fixed locale keeps texts such as "9:00 AM" the same whatever the machine's settings are.
const QLocale kLocale(QLocale::English, QLocale::UnitedStates);

// The location is optional, so a test can pass none at all or an empty one; both cases occur
// below.
EventModel timed(const QDateTime& start, const QDateTime& end, std::optional<QString> location = std::nullopt)
{
    EventModel e;
    e.id = QStringLiteral("e");
    e.title = QStringLiteral("Review");
    e.start = start;
    e.end = end;
    e.location = std::move(location);
    e.type = EventType::event(AttendanceStatus::unknown);
    return e;
}

// Minutes are cut off, not rounded: 59 min 59 s gives "in 59 min" and 30 s gives "in 0 min". From
// 60 minutes on, hours are split off, so 61 becomes "1h 1m". An event counts as running from its
// very start, and one that is over shows only its start time.
TEST(CalendarHubTexts, TimingByStartAndEnd)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 0, 0));
    struct Case {
        const char* name;
        QDateTime start, end;
        const char* text;
    };
    for (const Case& c : {Case{"30 s ahead", now.addSecs(30), now.addSecs(3600), "9:00 AM · in 0 min"},
                          Case{"59 min 59 s ahead", now.addSecs(59 * 60 + 59), now.addSecs(7200), "9:59 AM · in 59 min"},
                          Case{"61 min ahead", now.addSecs(61 * 60), now.addSecs(7200), "10:01 AM · in 1h 1m"},
                          Case{"running", now.addSecs(-600), now.addSecs(600), "8:50 AM · Now"},
                          Case{"starting now", now, now.addSecs(600), "9:00 AM · Now"},
                          Case{"over", now.addSecs(-7200), now.addSecs(-3600), "7:00 AM"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hub::eventTimeText(timed(c.start, c.end), now, kLocale), QString::fromUtf8(c.text));
    }
    EventModel allDay = timed(now, now.addDays(1));
    // The flag overrides the times: this event also starts at the current moment but must not read
    // "Now".
    allDay.isAllDay = true;
    EXPECT_EQ(hub::eventTimeText(allDay, now, kLocale), QStringLiteral("All day"));
    EXPECT_EQ(hub::eventDetailText(allDay, kLocale), QStringLiteral("All day"));
}

TEST(CalendarHubTexts, DetailIsTheLocationElseTheEnd)
{
    const QDateTime start(QDate(2026, 3, 10), QTime(14, 0));
    // The location comes back unchanged, tags included, so whoever displays it has to treat it as
    // plain text.
    EXPECT_EQ(hub::eventDetailText(timed(start, start.addSecs(5400), QStringLiteral("Room <b>4</b>")), kLocale),
              QStringLiteral("Room <b>4</b>"));
    // An empty location falls back to the end time just like a missing one: 14:00 plus 5400 s is
    // 15:30.
    EXPECT_EQ(hub::eventDetailText(timed(start, start.addSecs(5400), QString()), kLocale), QStringLiteral("3:30 PM"));
    EXPECT_EQ(hub::eventDetailText(timed(start, start.addSecs(5400)), kLocale), QStringLiteral("3:30 PM"));
}

// Both conditions are needed. Full access without a writable calendar is not enough, and neither
// are two writable calendars under any other access state, write-only included.
TEST(CalendarHubRules, OnlyFullAccessWithAWritableCalendarAdds)
{
    struct Case {
        CalendarAccess access;
        int writable;
        bool canAdd;
    };
    for (const Case& c : {Case{CalendarAccess::fullAccess, 1, true}, Case{CalendarAccess::fullAccess, 0, false},
                          Case{CalendarAccess::notDetermined, 2, false}, Case{CalendarAccess::denied, 2, false},
                          Case{CalendarAccess::restricted, 2, false}, Case{CalendarAccess::writeOnly, 2, false}}) {
        SCOPED_TRACE(int(c.access));
        EXPECT_EQ(hub::canAdd(c.access, c.writable), c.canAdd);
    }
}

// Only reminders are taken out; birthdays stay with the events. Both lists keep the input order,
// so 0 to 4 become 0, 2, 4 and 1, 3.
TEST(CalendarHubRules, SplitsEventsAndRemindersInOrder)
{
    const QDateTime t(QDate(2026, 3, 10), QTime(9, 0));
    QList<EventModel> items;
    for (int i = 0; i < 5; ++i) {
        EventModel e = timed(t.addSecs(i * 600), t.addSecs(i * 600 + 300));
        e.id = QString::number(i);
        if (i == 1 || i == 3)
            e.type = EventType::reminder(false);
        if (i == 4)
            e.type = EventType::birthday();
        items << e;
    }
    const hub::Split s = hub::split(items);
    QStringList events, reminders;
    for (const EventModel& e : s.events)
        events << e.id;
    for (const EventModel& e : s.reminders)
        reminders << e.id;
    EXPECT_EQ(events, (QStringList{"0", "2", "4"}));
    EXPECT_EQ(reminders, (QStringList{"1", "3"}));
}

// One calendar holds a weekly event and another a reminder, both dated today, and the hub's
// actions are checked against the files on disk. The coordinator and the manager are installed as
// the shared ones before a test makes its model.
class CalendarHubStoreTest : public CalendarFixture {
protected:
    void SetUp() override
    {
        CalendarFixture::SetUp();
        coordinator = std::make_unique<VessaViewCoordinator>();
        VessaViewCoordinator::setShared(coordinator.get());
        makeCalendar(QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("VEVENT"));
        makeCalendar(QStringLiteral("tasks"), QStringLiteral("Reminders"), QStringLiteral("VTODO"));
        // The real current date in the form iCalendar uses, because the hub opens on today.
        day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        // Four weekly occurrences starting today, so that deleting today's leaves later ones to
        // check.
        writeItem(QStringLiteral("work"), QStringLiteral("weekly.ics"),
                  {"BEGIN:VEVENT", "UID:weekly", "SUMMARY:Standup", "DTSTART:" + day + "T100000",
                   "DTEND:" + day + "T103000", "RRULE:FREQ=WEEKLY;COUNT=4", "END:VEVENT"});
        writeItem(QStringLiteral("tasks"), QStringLiteral("todo.ics"),
                  {"BEGIN:VTODO", "UID:todo", "SUMMARY:Send invoice", "DUE:" + day + "T150000", "END:VTODO"});
        open();
        // The injected runner does the work and then its completion at once, so results are there
        // when a call returns and the tests need no event loop.
        manager = std::make_unique<CalendarManager>(
            nullptr, [](std::function<void()> work, std::function<void()> done) { work(); done(); }, false);
        CalendarManager::setShared(manager.get());
    }
    void TearDown() override
    {
        // Each shared pointer is cleared before its object is destroyed, so nothing can reach a
        // dead object through it.
        CalendarManager::setShared(nullptr);
        manager.reset();
        VessaViewCoordinator::setShared(nullptr);
        coordinator.reset();
        CalendarFixture::TearDown();
    }

    std::unique_ptr<VessaViewCoordinator> coordinator;
    std::unique_ptr<CalendarManager> manager;
    QString day;
};

TEST_F(CalendarHubStoreTest, AppearsWithTheDaysEventsAndReminders)
{
    // The model is filled by appear, so it is called before the lists are read.
    CalendarHubModel model;
    model.appear();
    EXPECT_TRUE(model.fullAccess());
    EXPECT_TRUE(model.canAdd());
    ASSERT_EQ(model.events().size(), 1);
    EXPECT_EQ(model.events().at(0).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Standup"));
    ASSERT_EQ(model.reminders().size(), 1);
    EXPECT_EQ(model.dayTitle(), QStringLiteral("Today"));
}

TEST_F(CalendarHubStoreTest, AnInvitationsTitleIsShownWithoutControlsOrDirectionOverrides)
{
    // The title holds a terminal colour sequence, a right-to-left override and a bell character.
    // The whole colour sequence has to go, not only its escape character, or "[31m" would stay
    // visible in the title.
    writeItem(QStringLiteral("work"), QStringLiteral("invite.ics"),
              {"BEGIN:VEVENT", "UID:invite", QStringLiteral("SUMMARY:\x1b[31mLunch\u202E\u0007 break"),
               "DTSTART:" + day + "T120000", "DTEND:" + day + "T130000", "END:VEVENT"});
    CalendarHubModel model;
    model.appear();
    QStringList titles;
    for (const QVariant& e : model.events())
        titles << e.toMap().value(QStringLiteral("title")).toString();
    // The order follows the start times, 10:00 before 12:00.
    EXPECT_EQ(titles, (QStringList{"Standup", "Lunch break"}));
}

TEST_F(CalendarHubStoreTest, DeleteTakesOutThatOccurrenceOnlyAndReloadsInOrder)
{
    CalendarHubModel model;
    model.appear();
    ASSERT_EQ(model.events().size(), 1);
    QStringList order;
    // Connected only after appear, so the list records just the signals that the deletion causes.
    QObject::connect(manager.get(), &CalendarManager::eventsChanged, [&] { order << "week"; });
    QObject::connect(manager.get(), &CalendarManager::upcomingEventsChanged, [&] { order << "upcoming"; });
    QObject::connect(manager.get(), &CalendarManager::markersChanged, [&] { order << "markers"; });
    model.deleteEvent(0);
    // The week, the upcoming events and the markers are each announced once, in this order; a
    // further reload or a different order fails here.
    EXPECT_EQ(order, (QStringList{"week", "upcoming", "markers"}));
    const QByteArray file = readItem(QStringLiteral("work"), QStringLiteral("weekly.ics"));
    // The rule stays and an exception date is added, so the series lives on without this one day.
    // Removing the file or the rule would lose the later occurrences as well.
    EXPECT_TRUE(file.contains("RRULE")) << file.toStdString();
    EXPECT_TRUE(file.contains("EXDATE")) << file.toStdString();
    EXPECT_EQ(model.events().size(), 0);
    // Next week's occurrence is still there.
    manager->setWeekStart(QDateTime(QDate::currentDate().addDays(7), QTime(0, 0)));
    // The manager now holds the following week, where exactly one of the remaining occurrences
    // falls.
    EXPECT_EQ(hub::split(manager->events()).events.size(), 1);
}

TEST_F(CalendarHubStoreTest, DeleteNeedsFullAccess)
{
    CalendarHubModel model;
    model.appear();
    // Access is lowered only after the event was listed under full access. The request that
    // follows lets the manager learn of the change.
    fake->forcedAccess = CalendarAccess::writeOnly;
    manager->requestCalendarAccess();
    model.deleteEvent(0);
    // The file itself is checked, so a deletion that only changed the list in memory would not be
    // mistaken for a refusal or hide one.
    EXPECT_FALSE(readItem(QStringLiteral("work"), QStringLiteral("weekly.ics")).contains("EXDATE"));
}

TEST_F(CalendarHubStoreTest, ATickWritesTheCompletion)
{
    CalendarHubModel model;
    model.appear();
    ASSERT_EQ(model.reminders().size(), 1);
    // The index refers to the model's current list of reminders, so it is valid only until the
    // next reload. Here the tick itself empties the list.
    model.toggleReminder(0);
    EXPECT_TRUE(readItem(QStringLiteral("tasks"), QStringLiteral("todo.ics")).contains("COMPLETED"));
    ASSERT_EQ(model.reminders().size(), 0);   // completed reminders are hidden by default
}

TEST_F(CalendarHubStoreTest, TheEditorHoldsThePanelOpenThirtySeconds)
{
    CalendarHubModel model;
    model.appear();
    // The index picks the event to edit, so the day's events have to be loaded by appear first.
    model.openEditEditor(0);
    ASSERT_NE(model.editor(), nullptr);
    // The time is compared exactly, so it has to come from the fixture's clock and not from the
    // system's.
    EXPECT_EQ(coordinator->suppressAutoCloseUntil(), clock.wallNow().addSecs(30));
    model.closeEditor();
    EXPECT_EQ(model.editor(), nullptr);
}

} // namespace
} // namespace tindral::test
