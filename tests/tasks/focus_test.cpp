/*
 * Drives focus sessions and task reminders through a whole life on a clock that the tests move by
 * hand: start, pause, resume, extend, expiry, storing and loading. Each test changes the focus
 * manager, moves the clock, then checks the session's fields, the announcement shown by the
 * coordinator and the calls that reached the focus switch. The manager, settings store, clock and
 * coordinator come from the fixture, and tests that need a manager reading stored state make a
 * second one on the same store. Time passes only where a test moves it, so order matters:
 * announcements are checked after the clock has been advanced or its pending work run.
 */
#include "TasksFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tindral::test {
namespace {

// Without a title the id doubles as one, which is why announcements further down read "Time's up ·
// a".
TaskItem task(const char* id, const char* title = nullptr)
{
    TaskItem t;
    t.id = QLatin1String(id);
    t.title = QLatin1String(title ? title : id);
    return t;
}

class FocusSessionTest : public TasksFixture {
protected:
    QDateTime now() const { return clock.wallNow(); }
    // Empty unless the coordinator is really showing a peek, so a text left in the manager after
    // the peek is hidden does not count.
    QString peek() const { return coordinator->sneakPeek().show ? focus->peekText() : QString(); }
};

TEST_F(FocusSessionTest, LengthFromLimitDefaultOrArgument)
{
    // The argument beats the task's limit, and the limit beats the default of 1500 s: a limit of
    // 45 gives 45 * 60 = 2700, but 10 with the same limit gives 600. Zero and negative minutes
    // both end up at the floor of one minute, 60 s.
    struct Row {
        std::optional<int> argument;
        std::optional<qint64> limit;
        double duration;
    } rows[] = {{std::nullopt, std::nullopt, 1500}, {std::nullopt, 45, 2700}, {10, 45, 600},
                {0, std::nullopt, 60},              {std::nullopt, -5, 60}};
    // Each row gets its own id, because starting a task whose session already runs changes nothing
    // and would leave the first row's length in place.
    int n = 0;
    for (const Row& r : rows) {
        const QByteArray id = QByteArray("t") + QByteArray::number(n++);
        if (r.limit)
            write(keys::taskTimeLimits, QMap<QString, qint64>{{QString::fromLatin1(id), *r.limit}});
        focus->start(task(id.constData()), r.argument);
        const auto s = focus->session(QString::fromLatin1(id));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->duration, r.duration) << id.constData();
        EXPECT_EQ(s->remainingWhenPaused, r.duration);
        EXPECT_EQ(*s->endsAt, now().addSecs(qint64(r.duration)));
    }
}

TEST_F(FocusSessionTest, DutyHandOver)
{
    // Two sessions: the first switches the focus on and holds the duty.
    focus->start(task("a"));
    // Sets the two ends apart: "a" ends 1500 s after the test began, "b" at 1510.
    clock.advance(10);
    focus->start(task("b"));
    EXPECT_TRUE(focusMode->isEnabled());
    EXPECT_TRUE(read(keys::homeFocusEnabled));
    // Still one call after two starts: the second session finds the focus on and sends nothing.
    EXPECT_EQ(focusSwitch.calls.size(), 1);
    EXPECT_TRUE(focus->session(QStringLiteral("a"))->enabledFocusMode);
    EXPECT_FALSE(focus->session(QStringLiteral("b"))->enabledFocusMode);

    // Stopping the first passes the duty on; the focus stays on.
    focus->stop(QStringLiteral("a"));
    EXPECT_TRUE(focus->session(QStringLiteral("b"))->enabledFocusMode);
    EXPECT_TRUE(focusMode->isEnabled());
    // The hand-over only moves the flag between sessions; an off and on again would show up here
    // as extra calls.
    EXPECT_EQ(focusSwitch.calls.size(), 1);

    // The second's end switches it off.
    clock.advance(1500);
    // 10 + 1500 = 1510 s, exactly the end of "b": a session counts as over at its end, not just
    // after it.
    EXPECT_FALSE(focusMode->isEnabled());
    EXPECT_FALSE(read(keys::homeFocusEnabled));
    ASSERT_EQ(focusSwitch.calls.size(), 2);
    EXPECT_EQ(focusSwitch.last(), false);
    EXPECT_FALSE(focus->session(QStringLiteral("b"))->enabledFocusMode);
    EXPECT_TRUE(focus->isFocusing(QStringLiteral("b")));   // over, but listed until stopped
}

TEST_F(FocusSessionTest, StartedWhileFocusWasOnNeverSwitchesOff)
{
    // Switching the mode on this way adds nothing to focusSwitch.calls, so the empty list at the
    // end proves that neither the start, the expiry nor the stop asked for a switch.
    focusMode->setEnabled(true);
    focus->start(task("a"));
    EXPECT_FALSE(focus->session(QStringLiteral("a"))->enabledFocusMode);
    clock.advance(1501);
    focus->stop(QStringLiteral("a"));
    EXPECT_TRUE(focusMode->isEnabled());
    EXPECT_TRUE(focusSwitch.calls.isEmpty());
}

TEST_F(FocusSessionTest, PausedSessionsDoNotTakeTheDuty)
{
    focus->start(task("a"));
    focus->start(task("b"));
    focus->pause(QStringLiteral("b"));
    // The only session left is paused, so nobody can take over and the focus goes off with "a",
    // although "b" is still listed.
    focus->stop(QStringLiteral("a"));
    EXPECT_FALSE(focusMode->isEnabled());
    EXPECT_EQ(focusSwitch.last(), false);
}

TEST_F(FocusSessionTest, PauseAndResumeKeepTheRest)
{
    focus->start(task("a"), 25);
    clock.advance(1500 - 90.4);
    focus->pause(QStringLiteral("a"));
    EXPECT_TRUE(focus->isPaused(QStringLiteral("a")));
    EXPECT_TRUE(focus->isPaused());
    EXPECT_NEAR(focus->session(QStringLiteral("a"))->remainingWhenPaused, 90.4, 1e-6);
    clock.advance(3600);   // a paused session never expires
    EXPECT_TRUE(peek().isEmpty());
    // With no id the primary session is meant, here the paused one. The rest is rounded up to
    // whole seconds: 90.4 becomes 91, shown as 1:31.
    EXPECT_EQ(focus->timerText(std::nullopt, now()), QStringLiteral("1:31"));
    focus->resume(QStringLiteral("a"));
    // Resuming works out a new end from the current time plus the kept rest, so the hour spent
    // paused costs nothing. QDateTime holds milliseconds, hence the wider tolerance.
    EXPECT_NEAR(now().msecsTo(*focus->session(QStringLiteral("a"))->endsAt) / 1000.0, 90.4, 0.001);
    focus->start(task("a"));   // runs: nothing changes
    EXPECT_NEAR(focus->remaining(QStringLiteral("a"), now()), 90.4, 0.001);
    clock.advance(90.3);
    EXPECT_TRUE(peek().isEmpty());
    // 90.3 s left 0.1 s to go; these 0.2 s carry the clock past the end.
    clock.advance(0.2);
    EXPECT_EQ(peek(), QStringLiteral("Time's up · a"));
    EXPECT_EQ(coordinator->sneakPeek().icon, QStringLiteral("timer"));
    EXPECT_EQ(coordinator->sneakPeek().type, SneakContentType::task);
    EXPECT_EQ(coordinator->sneakPeekDuration(), 6);
}

TEST_F(FocusSessionTest, ExtendRunningAndExpired)
{
    focus->start(task("a"));
    clock.advance(1500 - 120);
    focus->extend(QStringLiteral("a"), 5);
    EXPECT_EQ(focus->session(QStringLiteral("a"))->duration, 1800);
    // 120 s were left and five minutes are added: 120 + 300 = 420, while the length grows from
    // 1500 to 1800.
    EXPECT_NEAR(focus->remaining(QStringLiteral("a"), now()), 420, 1e-6);

    focus->start(task("b"));
    clock.advance(1600);
    EXPECT_TRUE(focus->isExpired(QStringLiteral("b"), now()));
    focus->extend(QStringLiteral("b"), 5);
    EXPECT_EQ(focus->session(QStringLiteral("b"))->duration, 1800);
    // "b" is 100 s past its end, and the extension counts from now: the full 300 s remain, not 300
    // - 100 = 200.
    EXPECT_NEAR(focus->remaining(QStringLiteral("b"), now()), 300, 1e-6);
    EXPECT_FALSE(focus->isExpired(QStringLiteral("b"), now()));
}

TEST_F(FocusSessionTest, QueriesAndCountdownText)
{
    EXPECT_EQ(focus->timerText(std::nullopt, now()), QStringLiteral("0:00"));
    EXPECT_FALSE(focus->primarySession());
    focus->start(task("long"), 62);
    focus->start(task("short"), 1);
    EXPECT_EQ(focus->primarySession()->taskID, QStringLiteral("short"));
    // Minutes are not carried into hours, so 62 minutes stay 62:00.
    EXPECT_EQ(focus->timerText(QStringLiteral("long"), now()), QStringLiteral("62:00"));
    EXPECT_EQ(focus->timerText(QStringLiteral("none"), now()), QStringLiteral("0:00"));
    EXPECT_EQ(TaskFocusManager::countdownText(59.2), QStringLiteral("1:00"));
    EXPECT_EQ(TaskFocusManager::countdownText(62 * 60 + 5), QStringLiteral("62:05"));
    clock.advance(0.5);
    EXPECT_TRUE(focus->isUrgent(std::nullopt, now()));
    EXPECT_FALSE(focus->isUrgent(QStringLiteral("long"), now()));
    EXPECT_NEAR(focus->progress(std::nullopt, now()), 0.5 / 60, 1e-9);
    clock.advance(59.5);
    // 0.5 + 59.5 = 60 s, exactly the end. The expired session stays primary until it is stopped,
    // and being expired rules out being urgent.
    EXPECT_TRUE(focus->isExpired(std::nullopt, now()));
    EXPECT_FALSE(focus->isUrgent(std::nullopt, now()));
    EXPECT_EQ(focus->progress(std::nullopt, now()), 1);
    focus->stop(QStringLiteral("short"));
    EXPECT_EQ(focus->primarySession()->taskID, QStringLiteral("long"));
    focus->pause(QStringLiteral("long"));
    EXPECT_EQ(focus->primarySession()->taskID, QStringLiteral("long"));   // none runs: the last
}

TEST_F(FocusSessionTest, StoredFormAndMigration)
{
    focus->start(task("a", "Write"));
    focus->pause(QStringLiteral("a"));
    // The list holds each session as a JSON text, not as a nested object, so the element is read
    // as a string.
    const QVariantList stored = store->object(QStringLiteral("taskFocusSessions")).toList();
    ASSERT_EQ(stored.size(), 1);
    const QByteArray text = stored.first().toString().toUtf8();
    // Sorted keys; "endsAt" left out while paused.
    EXPECT_EQ(text, QByteArray(R"({"duration":1500,"enabledFocusMode":true,"remainingWhenPaused":1500,"taskID":"a","title":"Write"})"));

    // "endsAt" may be missing, as in a paused session, but the other fields are required with
    // their own type: a number written as a string makes the whole session unreadable.
    struct Row {
        const char* json;
        bool readable;
    } rows[] = {
        {R"({"duration":60,"enabledFocusMode":false,"endsAt":800000000,"remainingWhenPaused":60,"taskID":"x","title":"X"})", true},
        {R"({"duration":60,"enabledFocusMode":false,"taskID":"x","title":"X"})", false},          // no remainingWhenPaused
        {R"({"duration":60,"remainingWhenPaused":60,"taskID":"x","title":"X"})", false},         // no enabledFocusMode
        {R"({"duration":"60","enabledFocusMode":false,"remainingWhenPaused":60,"taskID":"x","title":"X"})", false},
    };
    for (const Row& r : rows) {
        const auto s = TaskFocusState::fromJson(QJsonDocument::fromJson(r.json).object());
        EXPECT_EQ(s.has_value(), r.readable) << r.json;
    }

    // The older key moves into the list once, without a duplicate.
    TaskFocusState old{QStringLiteral("a"), QStringLiteral("Write"), 600, std::nullopt, 300, false};
    write(keys::taskFocusState, std::optional<TaskFocusState>(old));
    TaskFocusManager loaded;
    loaded.load();
    // The list already has an "a", so the older entry is dropped, yet its key is removed all the
    // same.
    EXPECT_EQ(loaded.sessions().size(), 1);
    EXPECT_FALSE(store->hasStored(QStringLiteral("taskFocusState")));
    TaskFocusState other = old;
    other.taskID = QStringLiteral("b");
    write(keys::taskFocusState, std::optional<TaskFocusState>(other));
    TaskFocusManager migrated;
    migrated.load();
    ASSERT_EQ(migrated.sessions().size(), 2);
    EXPECT_EQ(migrated.sessions().last(), other);
    // Read from the store rather than the manager: the moved session must have been written back,
    // or it would be lost with the older key.
    EXPECT_EQ(read(keys::taskFocusSessions).size(), 2);
}

TEST_F(FocusSessionTest, EndPassedWhileNotRunningExpiresAtOnce)
{
    // The end lies 5 s in the past and the flag says this session switched the focus on, so
    // loading it must both announce the end and switch the focus off.
    TaskFocusState s{QStringLiteral("a"), QStringLiteral("A"), 600, now().addSecs(-5), 600, true};
    write(keys::taskFocusSessions, QList<TaskFocusState>{s});
    TaskFocusManager loaded;
    TaskFocusManager::setShared(&loaded);
    focusMode->setEnabled(true);
    loaded.load();
    clock.runPending();
    EXPECT_EQ(loaded.peekText(), QStringLiteral("Time's up · A"));
    EXPECT_FALSE(focusMode->isEnabled());
    // `loaded` dies with this scope, so the shared pointer has to go back to the fixture's manager
    // first.
    TaskFocusManager::setShared(focus.get());
}

TEST_F(FocusSessionTest, RemindersAnnouncedOncePerRun)
{
    auto withReminder = [&](const char* id, double offset) {
        TaskItem t = task(id);
        t.remindAt = QDateTime::fromSecsSinceEpoch(now().toSecsSinceEpoch() + qint64(offset));
        return t;
    };
    // A reminder missed by 20 s is still announced, one missed by 31 s is not; the cutoff lies
    // between the two.
    const TaskItem late20 = withReminder("late", -20);
    const TaskItem late31 = withReminder("old", -31);
    focus->scheduleReminders({late31, late20});
    clock.runPending();
    clock.runPending();
    EXPECT_EQ(focus->peekText(), QStringLiteral("late"));
    EXPECT_EQ(coordinator->sneakPeek().icon, QStringLiteral("bell.fill"));

    // Announced once per run, also when handed again.
    coordinator->setSneakPeek(false, SneakContentType::music, 0, {});
    focus->scheduleReminders({late20, late31});
    clock.advance(1);
    EXPECT_FALSE(coordinator->sneakPeek().show);

    // Two at the same time: one after the other; the second at once after the first.
    const QStringList alarm{QStringLiteral("BEGIN:VALARM"), QStringLiteral("ACTION:DISPLAY"),
                            QStringLiteral("TRIGGER;VALUE=DATE-TIME:20260310T080100Z"), QStringLiteral("END:VALARM")};
    writeTask(QStringLiteral("x"), QStringLiteral("First"), alarm);
    writeTask(QStringLiteral("y"), QStringLiteral("Second"), alarm);
    reload();   // the store hands its open tasks over
    ASSERT_EQ(tasks->todo().size(), 2);
    // Collects every text as it changes, since the second announcement replaces the first and
    // peekText() alone would show just one.
    QStringList shown;
    QObject::connect(focus.get(), &TaskFocusManager::peekTextChanged, [&] { shown << focus->peekText(); });
    clock.advance(57);   // 08:00:58 UTC
    EXPECT_TRUE(shown.isEmpty());
    // 08:01:00 UTC, the very second both alarms are set to.
    clock.advance(2);
    clock.runPending();
    EXPECT_EQ(shown.size(), 2);
    // Both have the same time, so their order is left open.
    EXPECT_TRUE(shown.contains(QStringLiteral("First")) && shown.contains(QStringLiteral("Second")));
}

TEST_F(FocusSessionTest, ResumeRearmsFromTheWallClock)
{
    focus->load();
    focus->start(task("a"), 10);
    // The machine sleeps through the end: the scheduler's timers stand still.
    clock.setWallNow(now().addSecs(3600));
    // Expiry is worked out from the time passed in, so it is true at once, while the announcement
    // waits for a timer that has not fired.
    EXPECT_TRUE(focus->isExpired(QStringLiteral("a"), now()));
    EXPECT_TRUE(focus->peekText().isEmpty());
    // The clock change makes the manager measure against the wall clock again: a 600 s session is
    // found 3000 s overdue and announced without further waiting.
    monitor->simulateClockChange();
    clock.runPending();
    clock.runPending();
    EXPECT_EQ(focus->peekText(), QStringLiteral("Time's up · a"));
}

} // namespace
} // namespace tindral::test
