/*
 * Exercises the calendar event editor from its default times to the stored event. A target, either
 * a day to add to or an event to edit, makes an editor on a manager; save() and requestDelete() go
 * through that manager to the store, and the editor then asks to be closed or holds an error
 * message. The fixture's manager runs its background work at once, so results can be checked right
 * after a call, while one test queues the same work to look at the state in between.
 */
#include "CalendarFixture.h"
#include "shell/ShellServices.h"
#include "calendar/EventEditorModel.h"

#include <QSignalSpy>
#include <ctime>

namespace tindral::test {
namespace {

// A new event starts at the next full hour after now, put on the chosen day; the 09:00 passed with
// that day plays no part. At 23:10 the next hour would fall on the following day, so the start is
// a quarter of an hour ahead instead, 23:25. The event lasts one hour, even past midnight.
TEST(EventEditorDefaults, NextHourOrAQuarterFromNow)
{
    struct Row {
        QTime now;
        int dayOffset;
        QDateTime start, end;
    } rows[] = {
        {QTime(14, 20), 7, local(2024, 1, 17, 15), local(2024, 1, 17, 16)},
        {QTime(14, 20), -3, local(2024, 1, 7, 15), local(2024, 1, 7, 16)},   // a past day is not moved
        {QTime(22, 30), 0, local(2024, 1, 10, 23), local(2024, 1, 11, 0)},
        {QTime(23, 10), 0, local(2024, 1, 10, 23, 25), local(2024, 1, 11, 0, 25)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.now.toString().toStdString());
        const QDateTime now(QDate(2024, 1, 10), r.now);
        const auto [start, end] = EventEditorModel::defaultTimes(QDateTime(QDate(2024, 1, 10).addDays(r.dayOffset), QTime(9, 0)), now);
        EXPECT_EQ(start, r.start);
        EXPECT_EQ(end, r.end);
    }
}

// From 01:30 the next full hour is 02:00, which the chosen day does not have, so the start must
// become 03:00 summer time, which is 01:00 UTC.
TEST(EventEditorDefaults, AMissingHourMovesToTheNextThatExists)
{
    // A null value means TZ was not set, which the restore below keeps apart from an empty one.
    // tzset() makes the C library read the variable again after each change.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // Clocks go from 02:00 to 03:00 on 31 March 2024 in Berlin.
    const auto [start, end] = EventEditorModel::defaultTimes(QDateTime(QDate(2024, 3, 31), QTime(0, 0)),
                                                              QDateTime(QDate(2024, 3, 29), QTime(1, 30)));
    EXPECT_EQ(start.toUTC(), utc(2024, 3, 31, 1));   // 03:00 summer time
    EXPECT_EQ(start.secsTo(end), 3600);
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

// The add id is built from the day in seconds since 1970. For an edit, a new title alone gives a
// different id, though the event's own id and times are the same, so a changed event is a new
// target.
TEST(EventEditorTarget, Ids)
{
    const QDateTime day = utc(2023, 11, 14, 22, 13, 20);
    EXPECT_EQ(CalendarEditorTarget::add(day).id(), QStringLiteral("add-1700000000.0"));
    EXPECT_EQ(CalendarEditorTarget::add(day), CalendarEditorTarget::add(day));
    EventModel e;
    e.id = QStringLiteral("x");
    e.start = day;
    e.end = day.addSecs(60);
    e.title = QStringLiteral("T");
    const QString before = CalendarEditorTarget::edit(e).id();
    e.title = QStringLiteral("T2");
    EXPECT_NE(CalendarEditorTarget::edit(e).id(), before);
}

class EventEditorTest : public CalendarFixture {
protected:
    // The read-only calendar has the id that sorts first, so a choice that ignored writability
    // would land on it. Its event lies on 10 January 2024, which the manager's fixed clock makes
    // today.
    void SetUp() override
    {
        CalendarFixture::SetUp();
        makeCalendar(QStringLiteral("a-ro"), QStringLiteral("Read only"), QStringLiteral("VEVENT"));
        makeCalendar(QStringLiteral("b-work"), QStringLiteral("Work"), QStringLiteral("VEVENT"));
        makeCalendar(QStringLiteral("c-home"), QStringLiteral("Home"), QStringLiteral("VEVENT"));
        writeItem(QStringLiteral("a-ro"), QStringLiteral("ro.ics"),
                  {"BEGIN:VEVENT", "UID:ro", "SUMMARY:Fixed", "DTSTART:20240110T090000Z", "DTEND:20240110T100000Z", "END:VEVENT"});
        open();
        fake->readOnlyCalendars = {QStringLiteral("a-ro")};
        // The runner calls work and then done before it returns, so a load, save or delete is
        // finished when the call comes back.
        manager = std::make_unique<CalendarManager>(
            nullptr, [](std::function<void()> work, std::function<void()> done) { work(); done(); }, false);
        manager->now = [] { return QDateTime(QDate(2024, 1, 10), QTime(14, 20)); };
        manager->requestCalendarAccess();
    }
    void TearDown() override
    {
        // The manager goes before the base fixture takes down what it set up.
        manager.reset();
        CalendarFixture::TearDown();
    }
    std::unique_ptr<CalendarManager> manager;
};

// Each check makes a new editor, since the question is what it starts with. a-ro is passed over as
// read-only, deselecting b-work leaves c-home, and with both deselected the choice falls back to
// b-work.
TEST_F(EventEditorTest, DefaultCalendarIsTheFirstWritableChosenOne)
{
    EXPECT_EQ(EventEditorModel(*manager, CalendarEditorTarget::add(local(2024, 1, 11))).calendarID(), QStringLiteral("b-work"));
    manager->setCalendarSelected(CalendarModel{QStringLiteral("b-work")}, false);
    EXPECT_EQ(EventEditorModel(*manager, CalendarEditorTarget::add(local(2024, 1, 11))).calendarID(), QStringLiteral("c-home"));
    manager->setCalendarSelected(CalendarModel{QStringLiteral("c-home")}, false);
    // None of the chosen ones is writable: the first writable one.
    EXPECT_EQ(EventEditorModel(*manager, CalendarEditorTarget::add(local(2024, 1, 11))).calendarID(), QStringLiteral("b-work"));
}

// Moving the start takes the end along, so the one-hour length survives a move of two hours. A
// length of zero is allowed and is kept when the start moves ten minutes. An end set before the
// start is pulled up to it.
TEST_F(EventEditorTest, EndFollowsStartAndNeverPrecedesIt)
{
    EventEditorModel editor(*manager, CalendarEditorTarget::add(local(2024, 1, 11)));
    editor.setStart(editor.start().addSecs(7200));
    EXPECT_EQ(editor.start().secsTo(editor.end()), 3600);
    editor.setEnd(editor.start());
    editor.setStart(editor.start().addSecs(600));
    EXPECT_EQ(editor.end(), editor.start());
    editor.setEnd(editor.start().addSecs(-600));
    EXPECT_EQ(editor.end(), editor.start());
}

TEST_F(EventEditorTest, SaveGatingAndCloseNamesItsTarget)
{
    EventEditorModel editor(*manager, CalendarEditorTarget::add(local(2024, 1, 11)));
    EXPECT_EQ(editor.headerTitle(), QStringLiteral("New Event"));
    // Blanks alone do not count as a title, and those around "Lunch" are gone from the stored
    // event.
    editor.setTitle(QStringLiteral("   "));
    EXPECT_FALSE(editor.canSave());
    editor.setTitle(QStringLiteral("  Lunch  "));
    EXPECT_TRUE(editor.canSave());
    // The spy has to exist before save(), which with this runner asks to close before it returns.
    QSignalSpy closed(&editor, &EventEditorModel::closeRequested);
    editor.save();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toString(), editor.targetId());
    EXPECT_FALSE(editor.isSaving());
    ASSERT_EQ(manager->events().size(), 0);   // the displayed day is today, the event tomorrow
    manager->setWeekStart(local(2024, 1, 11));
    ASSERT_EQ(manager->events().size(), 1);
    EXPECT_EQ(manager->events()[0].title, QStringLiteral("Lunch"));
}

TEST_F(EventEditorTest, ReadOnlyEventsAndTwoTapDelete)
{
    manager->setWeekStart(local(2024, 1, 10));
    ASSERT_EQ(manager->events().size(), 1);
    EventEditorModel fixed(*manager, CalendarEditorTarget::edit(manager->events()[0]));
    EXPECT_TRUE(fixed.isReadOnly());
    EXPECT_EQ(fixed.headerTitle(), QStringLiteral("Event"));
    EXPECT_FALSE(fixed.canDelete());
    EXPECT_FALSE(fixed.canSave());
    EventEditorModel maker(*manager, CalendarEditorTarget::add(local(2024, 1, 10)));
    maker.setTitle(QStringLiteral("Gone soon"));
    maker.save();
    EventModel made;
    // The stored event is looked up by title to get the id it was given, which the edit target
    // needs.
    for (const EventModel& e : manager->events())
        if (e.title == QLatin1String("Gone soon"))
            made = e;
    ASSERT_FALSE(made.id.isEmpty());
    EventEditorModel editor(*manager, CalendarEditorTarget::edit(made));
    EXPECT_EQ(editor.headerTitle(), QStringLiteral("Edit Event"));
    QSignalSpy closed(&editor, &EventEditorModel::closeRequested);
    // The first request arms the delete and leaves the event alone; the second carries it out and
    // asks to close.
    editor.requestDelete();
    EXPECT_TRUE(editor.confirmDelete());
    EXPECT_EQ(closed.count(), 0);
    editor.requestDelete();
    EXPECT_EQ(closed.count(), 1);
    for (const EventModel& e : manager->events())
        EXPECT_NE(e.title, QStringLiteral("Gone soon"));
    // Deleting what is gone fails, disarms and says why.
    EventEditorModel late(*manager, CalendarEditorTarget::edit(made));
    // made is a copy taken earlier, so it can still name the deleted event. After the failure the
    // delete is no longer armed, so another try takes two requests again.
    late.requestDelete();
    late.requestDelete();
    EXPECT_FALSE(late.confirmDelete());
    EXPECT_TRUE(late.errorMessage().startsWith(QStringLiteral("Couldn't delete event: ")));
}

// The write runs away from the main thread: save() returns at once with the editor saving,
// Delete waits, a second Save does nothing; the answer closes the editor, or reports.
TEST_F(EventEditorTest, SaveRunsAwayFromTheCallerAndKeepsTheEditorSaving)
{
    // Pairs of the work and what follows it, held until drain() runs them on this thread. This
    // stretches the time between save() and its answer for as long as the checks need.
    std::vector<std::pair<std::function<void()>, std::function<void()>>> queued;
    CalendarManager deferred(nullptr, [&](std::function<void()> work, std::function<void()> done) {
        queued.emplace_back(std::move(work), std::move(done));
    }, false);
    deferred.now = manager->now;
    auto drain = [&] {
        while (!queued.empty()) {
            // The pair is moved out and erased before it runs, because work or done may queue more
            // and so shift the vector's elements. The loop goes on until those have run as well.
            auto [work, done] = std::move(queued.front());
            queued.erase(queued.begin());
            work();
            done();
        }
    };
    deferred.requestCalendarAccess();
    drain();
    deferred.setWeekStart(local(2024, 1, 10));
    drain();

    EventEditorModel maker(deferred, CalendarEditorTarget::add(local(2024, 1, 10)));
    maker.setTitle(QStringLiteral("Review"));
    QSignalSpy closed(&maker, &EventEditorModel::closeRequested);
    maker.save();
    EXPECT_TRUE(maker.isSaving());
    EXPECT_FALSE(maker.canSave());
    EXPECT_EQ(queued.size(), 1u);   // nothing written yet, nothing waited for
    maker.save();                    // pressed again while saving: nothing more
    EXPECT_EQ(queued.size(), 1u);
    drain();
    EXPECT_FALSE(maker.isSaving());
    EXPECT_EQ(closed.count(), 1);
    EventModel made;
    for (const EventModel& e : deferred.events())
        if (e.title == QLatin1String("Review"))
            made = e;
    ASSERT_FALSE(made.id.isEmpty());

    // Editing it: Delete waits while the save runs.
    EventEditorModel editor(deferred, CalendarEditorTarget::edit(made));
    // Armed before the save, so the request made while saving would be the second one and would
    // delete the event if it were not ignored.
    editor.requestDelete();
    EXPECT_TRUE(editor.confirmDelete());
    editor.setTitle(QStringLiteral("Review (moved)"));
    editor.save();
    EXPECT_TRUE(editor.isSaving());
    // hasDelete() tells whether the editor offers a delete, canDelete() whether it can be used
    // now.
    EXPECT_TRUE(editor.hasDelete());
    EXPECT_FALSE(editor.canDelete());
    editor.requestDelete();          // ignored while saving
    drain();
    bool stillThere = false;
    for (const EventModel& e : deferred.events())
        stillThere = stillThere || e.title == QLatin1String("Review (moved)");
    EXPECT_TRUE(stillThere);

    // A save the store refuses leaves the editor open, saving no more, with the reason.
    EventEditorModel refused(deferred, CalendarEditorTarget::add(local(2024, 1, 10)));
    refused.setTitle(QStringLiteral("Nowhere"));
    // The editor accepts a read-only calendar here and the refusal comes from the write, so it is
    // saving until the queue is drained.
    refused.setCalendarID(QStringLiteral("a-ro"));
    refused.save();
    EXPECT_TRUE(refused.isSaving());
    drain();
    EXPECT_FALSE(refused.isSaving());
    EXPECT_TRUE(refused.errorMessage().startsWith(QStringLiteral("Couldn't save event: ")));

    // The editor gone before the answer: the write still lands.
    {
        // The editor is destroyed at the end of this scope with its pair still queued, so neither
        // function may depend on it being alive.
        auto gone = std::make_unique<EventEditorModel>(deferred, CalendarEditorTarget::add(local(2024, 1, 10)));
        gone->setTitle(QStringLiteral("Late"));
        gone->save();
    }
    drain();
    bool late = false;
    for (const EventModel& e : deferred.events())
        late = late || e.title == QLatin1String("Late");
    EXPECT_TRUE(late);
}

// The title's bar takes the colour of the event's calendar, or of the one a new event goes to.
TEST_F(EventEditorTest, TheAccentIsTheCalendarsColour)
{
    // Eight hex digits, while the accent expected below is the opaque colour of the first six.
    writeFile(root + QStringLiteral("/c-home/color"), "#30D158FF");
    vdir->setSyncConfigPath(dir.path() + QStringLiteral("/no-sync-config"));   // read the folders again
    manager->reloadCalendars();
    EventEditorModel maker(*manager, CalendarEditorTarget::add(local(2024, 1, 11)));
    maker.setCalendarID(QStringLiteral("c-home"));
    EXPECT_EQ(maker.accentColor(), QColor(0x30, 0xd1, 0x58));
    maker.setCalendarID(QStringLiteral("b-work"));
    EXPECT_EQ(maker.accentColor(), QColor(QStringLiteral("#ff3b30")));
}

TEST_F(EventEditorTest, ShownEditorHoldsThePanelAndTakesTheKeyboardOnce)
{
    // The shell's hooks, recorded in order.
    ShellServices& services = ShellServices::shared();
    // The services are shared by the whole process, so this copy puts them back at the end. The
    // hooks below capture locals of this test and must not outlive it.
    const ShellServices saved = services;
    QStringList calls;
    int sessions = 0;
    services.beginSharing = [&] { calls << QStringLiteral("begin"); ++sessions; };
    services.endSharing = [&] { calls << QStringLiteral("end"); --sessions; };
    services.activateDuvivWindowUnderMouse = [&] { calls << QStringLiteral("activate"); };
    services.resignDuvivWindowKey = [&] { calls << QStringLiteral("resign"); };
    {
        EventEditorModel editor(*manager, CalendarEditorTarget::add(local(2024, 1, 11)));
        EXPECT_EQ(sessions, 0);   // made, not yet shown
        editor.appeared();
        editor.appeared();        // a second notice of the same showing counts once
        EXPECT_EQ(sessions, 1);
        editor.disappeared();
        editor.disappeared();     // never below what it added
        EXPECT_EQ(sessions, 0);
        editor.appeared();
    }   // gone while shown: the session ends with it
    EXPECT_EQ(sessions, 0);
    // Two showings give two full rounds, and the doubled calls leave no trace. In both, the
    // session begins before the window is activated and ends before the window resigns the
    // keyboard.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("begin"), QStringLiteral("activate"), QStringLiteral("end"),
                                  QStringLiteral("resign"), QStringLiteral("begin"), QStringLiteral("activate"),
                                  QStringLiteral("end"), QStringLiteral("resign")}));
    services = saved;
}

} // namespace
} // namespace tindral::test
