// The home suggestions: one per run, in their order, with the water hint's hours and its
// reference time.
#include "TestSupport.h"
#include "home/HomeSettings.h"
#include "home/HomeSuggestionEngine.h"
#include "shelf/ShelfStateViewModel.h"
#include "shell/ShellSettings.h"

#include <QSignalSpy>

namespace tindral::test {
namespace {

// Checks which hint `HomeSuggestionEngine` shows, when it may, and how a shown hint changes.
// `refresh` takes the events, the shelf count and the current time as arguments, while switches
// and the last water hint come from the settings, and the launch time is recorded separately. An
// engine stands for one run and gives out one hint, so tests that compare several cases make a new
// engine for each. The base fixture supplies the settings store.
class SuggestionTest : public ShellFixture {
protected:
    // Local time, so that hour limits such as 9:00 mean the same in whatever zone the tests run.
    QDateTime at(int h, int m) const { return QDateTime(QDate(2026, 3, 7), QTime(h, m), Qt::LocalTime); }
    EventModel event(const QString& title, const QDateTime& start) const
    {
        EventModel e;
        e.id = title;
        e.title = title;
        e.start = start;
        e.end = start.addSecs(1800);
        return e;
    }
};

TEST_F(SuggestionTest, OneSuggestionPerRunWhateverComesLater)
{
    HomeSuggestionEngine engine;
    const QDateTime now = at(10, 0);
    engine.refresh({}, 2, now);   // two shelf items: nothing
    EXPECT_FALSE(engine.hasCurrent());
    // A refresh that finds nothing does not use up the run's one hint, so the next call can still
    // show one.
    EXPECT_FALSE(engine.shownThisSession());
    engine.refresh({event(QStringLiteral("Sync"), now.addSecs(30))}, 3, now);
    EXPECT_EQ(engine.currentText(), QStringLiteral("Sync in 1 min"));   // the meeting before the shelf
    EXPECT_EQ(engine.currentActionTitle(), QStringLiteral("Open"));
    EXPECT_EQ(engine.currentTarget(), QStringLiteral("calendarHub"));
    // Clearing removes the hint but not the mark that one was shown.
    engine.clear();
    engine.refresh({event(QStringLiteral("Sync"), now.addSecs(60))}, 5, now);
    EXPECT_FALSE(engine.hasCurrent());   // cleared stays clear for the rest of the run
}

TEST_F(SuggestionTest, MeetingsAndShelf)
{
    struct Row { const char* name; QList<EventModel> events; int shelf; QString text; };
    const QDateTime now = at(10, 0);
    EventModel allDay = event(QStringLiteral("Holiday"), now.addSecs(60));
    allDay.isAllDay = true;
    EventModel reminder = event(QStringLiteral("Call"), now.addSecs(60));
    reminder.type = EventType::reminder(false);
    // The window for meetings is open at `now` and closed at ten minutes: 600 s counts, 660 s does
    // not, nor does an event starting this instant. The title with `%1` and `%2` must come out
    // unchanged, not be filled in as a pattern. Rows expecting no text also rely on the wellness
    // reminders being on, which holds the water hint back.
    const Row rows[] = {
        {"in 11 minutes", {event(QStringLiteral("Later"), now.addSecs(660))}, 0, QString()},
        {"in 10 minutes", {event(QStringLiteral("Review"), now.addSecs(600))}, 0, QStringLiteral("Review in 10 min")},
        {"all-day and reminder", {allDay, reminder}, 0, QString()},
        {"already started", {event(QStringLiteral("Now"), now)}, 0, QString()},
        {"a title with patterns", {event(QStringLiteral("Q%2 review %1"), now.addSecs(120))}, 0,
         QStringLiteral("Q%2 review %1 in 2 min")},
        {"shelf of 2", {}, 2, QString()},
        {"shelf of 3", {}, 3, QStringLiteral("Shelf has 3 items")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HomeSuggestionEngine engine;
        engine.refresh(r.events, r.shelf, now);
        EXPECT_EQ(engine.currentText(), r.text);
    }
    write(keys::vessaShelf, false);
    HomeSuggestionEngine off;
    // Nine items would be enough for the hint, so only the switch can be holding it back.
    off.refresh({}, 9, now);
    EXPECT_FALSE(off.hasCurrent());
}

TEST_F(SuggestionTest, WaterOnlyWithoutWellnessRemindersInTheDaytime)
{
    // Early enough that the wait after launch is over for all the times below: 8:59 is already 179
    // minutes later. That leaves the hour of day to decide.
    HomeSuggestionEngine::recordAppLaunch(at(6, 0));
    {
        HomeSuggestionEngine engine;   // the reminders are on by default
        engine.refresh({}, 0, at(12, 0));
        EXPECT_FALSE(engine.hasCurrent());
    }
    write(keys::wellnessNudges, false);
    struct Row { QTime when; bool water; };
    // The daytime runs from 9:00 inclusive to 21:00 exclusive, tested a minute apart at each edge.
    for (const Row& r : {Row{{8, 59}, false}, Row{{9, 0}, true}, Row{{20, 59}, true}, Row{{21, 0}, false}}) {
        SCOPED_TRACE(r.when.toString().toStdString());
        // The 20:59 row stores its hint's time. Left in place, it would block the 21:00 row by the
        // waiting time, and the hour limit would go untested.
        store->removeObject(keys::lastHydrationNudge.name);
        HomeSuggestionEngine engine;
        const QDateTime now = at(r.when.hour(), r.when.minute());
        engine.refresh({}, 0, now);
        EXPECT_EQ(engine.hasCurrent(), r.water);
        if (r.water) {
            EXPECT_EQ(engine.currentText(), QStringLiteral("Time for some water"));
            EXPECT_EQ(engine.currentActionTitle(), QString());   // dismiss only
            // The time is stored as soon as the hint is shown, without waiting for it to be
            // dismissed.
            EXPECT_EQ(read(keys::lastHydrationNudge), std::optional<QDateTime>(now));
        }
    }
}

TEST_F(SuggestionTest, WaterWaitsNinetyMinutesFromTheLaterOfLaunchAndLastHint)
{
    write(keys::wellnessNudges, false);
    struct Row { const char* name; QDateTime launch; std::optional<QDateTime> last; bool water; };
    // All rows refresh at 12:00. Exactly 90 minutes is enough, 89 is not. The third and fourth
    // rows swap launch and last hint: an hour since either one blocks the hint, however long ago
    // the other was.
    const Row rows[] = {
        {"launch 89 min ago", at(10, 31), std::nullopt, false},
        {"launch 90 min ago", at(10, 30), std::nullopt, true},
        {"hint 60 min ago, launch long ago", at(6, 0), at(11, 0), false},
        {"hint long ago, launch 60 min ago", at(11, 0), at(6, 0), false},
        {"both long ago", at(6, 0), at(7, 0), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The launch time is not tied to one engine, so it must be set anew for each row before
        // `refresh`.
        HomeSuggestionEngine::recordAppLaunch(r.launch);
        // Writing an empty value matters too: it removes a time left by an earlier row. The second
        // row's hint stores 12:00, which the third replaces.
        write(keys::lastHydrationNudge, r.last);
        HomeSuggestionEngine engine;
        engine.refresh({}, 0, at(12, 0));
        EXPECT_EQ(engine.hasCurrent(), r.water);
    }
}

TEST_F(SuggestionTest, SwitchedOffNothingNewAndNothingCleared)
{
    HomeSuggestionEngine engine;
    engine.refresh({}, 4, at(10, 0));
    ASSERT_TRUE(engine.hasCurrent());
    write(keys::homeSmartSuggestions, false);
    // The count is the same as before, so the hint staying shows that the switch stops new hints
    // without removing the current one.
    engine.refresh({}, 4, at(10, 0));
    EXPECT_TRUE(engine.hasCurrent());
    // The first engine has spent its hint, so only a new one can show that the switch itself
    // blocks it.
    HomeSuggestionEngine fresh;
    fresh.refresh({}, 4, at(10, 0));
    EXPECT_FALSE(fresh.hasCurrent());
}

TEST_F(SuggestionTest, TheShelfHintFollowsTheShelf)
{
    // The engine of the application follows the shared shelf; the shelf's count changes
    // under the hint shown, through later refreshes and through the shelf itself.
    ShelfStateViewModel shelf;
    ShelfStateViewModel::setShared(&shelf);
    HomeSuggestionEngine engine;
    // The engine is the connection's context, so the connection ends with it. The lambda refers to
    // both locals and must not outlive them.
    QObject::connect(&shelf, &ShelfStateViewModel::itemsChanged, &engine,
                     [&] { engine.followShelfCount(shelf.count()); });
    shelf.setItems({ShelfItem::ofText("a"), ShelfItem::ofText("b"), ShelfItem::ofText("c")});
    engine.refresh({}, shelf.count(), at(10, 0));
    ASSERT_EQ(engine.currentText(), QStringLiteral("Shelf has 3 items"));
    // Kept to tell a changed text on the same hint from a new hint.
    const QUuid id = engine.current()->id;

    shelf.addItems(QList<ShelfItem>{ShelfItem::ofText("d"), ShelfItem::ofText("e")});
    EXPECT_EQ(engine.currentText(), QStringLiteral("Shelf has 5 items"));
    EXPECT_EQ(engine.current()->id, id);   // the same hint, not a new one
    // The shelf itself still holds five items; the text follows the count passed in.
    engine.refresh({}, 4, at(10, 5));       // a later appearance of the page
    EXPECT_EQ(engine.currentText(), QStringLiteral("Shelf has 4 items"));
    shelf.setItems({ShelfItem::ofText("a"), ShelfItem::ofText("b")});
    EXPECT_FALSE(engine.hasCurrent());      // below three: the hint goes
    // Three items are enough again, but this engine has already given its hint.
    shelf.setItems({ShelfItem::ofText("a"), ShelfItem::ofText("b"), ShelfItem::ofText("c")});
    EXPECT_FALSE(engine.hasCurrent());      // and one hint per run still holds

    // Another kind of hint is left alone.
    HomeSuggestionEngine meeting;
    meeting.refresh({event(QStringLiteral("Sync"), at(10, 1))}, 3, at(10, 0));
    // A count of 1 would remove a shelf hint; the meeting's text must stay.
    meeting.followShelfCount(1);
    EXPECT_EQ(meeting.currentText(), QStringLiteral("Sync in 1 min"));
    // The shared pointer refers to a local object, so it is cleared before that goes out of scope.
    ShelfStateViewModel::setShared(nullptr);
}

} // namespace
} // namespace tindral::test
