/*
 * Runs the task store against calendar files in a temporary folder, under a clock that the tests
 * move by hand. A test writes files, has the store load them, edits through the store and then
 * compares the published lists with the stored files and the settings. Edits show in the lists at
 * once, while the reload that confirms them waits for the clock, so a test has to advance it
 * before it expects re-read data. A counting layer between store and files tells how often they
 * are read or written, and can be told to fail or to refuse access. The day starts at 09:00 on 10
 * March 2026, which the due dates are chosen around.
 */
#include "TasksFixture.h"

namespace tindral::test {
namespace {

class TaskStoreTest : public TasksFixture {};

TEST_F(TaskStoreTest, ReadsTodayFromTheTasksList)
{
    // Three cases around today, the 10th: due today is listed, due on the 17th is left out, and
    // completed today goes to the other list.
    writeTask(QStringLiteral("a"), QStringLiteral("Write report"), {QStringLiteral("DUE;VALUE=DATE:20260310")});
    writeTask(QStringLiteral("b"), QStringLiteral("Next week"), {QStringLiteral("DUE;VALUE=DATE:20260317")});
    writeTask(QStringLiteral("c"), QStringLiteral("Done today"),
              {QStringLiteral("STATUS:COMPLETED"), QStringLiteral("COMPLETED:20260310T070000Z")});
    reload();
    EXPECT_EQ(tasks->authorization(), CalendarAccess::fullAccess);
    EXPECT_EQ(titles(tasks->todo()), QStringList{QStringLiteral("Write report")});
    EXPECT_EQ(titles(tasks->completed()), QStringList{QStringLiteral("Done today")});
    EXPECT_EQ(tasks->listID(), QStringLiteral("tasks"));
    // The list that was found is also remembered in the settings.
    EXPECT_EQ(read(keys::tasksReminderListID), QStringLiteral("tasks"));
    EXPECT_FALSE(tasks->lastError());
}

TEST_F(TaskStoreTest, EditsPatchAtOnceAndReloadOncePerBurst)
{
    writeTask(QStringLiteral("a"), QStringLiteral("One"));
    writeTask(QStringLiteral("b"), QStringLiteral("Two"));
    reload();
    // Reads are compared with this starting count, because the first load has already added to it.
    const int before = counting->todoReads;
    // The title is trimmed before it is used, so "  Uno \n" becomes "Uno" in the list and in the
    // file.
    tasks->rename(todoNamed(QStringLiteral("One")), QStringLiteral("  Uno \n"));
    EXPECT_TRUE(titles(tasks->todo()).contains(QStringLiteral("Uno")));   // at once
    clock.advance(0.1);
    tasks->add(QStringLiteral("Three"));
    clock.advance(0.1);
    tasks->rename(todoNamed(QStringLiteral("Two")), QStringLiteral("Dos"));
    // Three edits within 0.2 seconds have caused no read so far: the reload is still waiting.
    EXPECT_EQ(counting->todoReads, before);
    clock.advance(1.0);
    // One reload (two reads: open and completed) for the whole burst, the store's own
    // change notices included.
    EXPECT_EQ(counting->todoReads, before + 2);
    const QStringList now = titles(tasks->todo());
    // Compared as sets because the order of the tasks isn't the point here.
    EXPECT_EQ(QSet<QString>(now.cbegin(), now.cend()),
              (QSet<QString>{QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Three")}));
    EXPECT_EQ(stored(QStringLiteral("a"))->title, QStringLiteral("Uno"));
}

TEST_F(TaskStoreTest, BlankTitlesAndUnchangedRenamesDoNothing)
{
    writeTask(QStringLiteral("a"), QStringLiteral("One"));
    reload();
    // Counting writes shows that the calls stop before saving. Comparing titles alone would not
    // tell an unchanged save from none.
    const int writes = counting->writes;
    tasks->add(QStringLiteral("  \n\t "));
    // Trimmed, this is the title the task already has, so there is nothing to save.
    tasks->rename(todoNamed(QStringLiteral("One")), QStringLiteral(" One "));
    tasks->rename(todoNamed(QStringLiteral("One")), QStringLiteral("   "));
    EXPECT_EQ(counting->writes, writes);
    const int reads = counting->todoReads;
    // Long enough for a delayed reload to have run if one had been asked for.
    clock.advance(1);
    EXPECT_EQ(counting->todoReads, reads);   // no reload either
}

TEST_F(TaskStoreTest, CompleteUndoAndItsReplacement)
{
    writeTask(QStringLiteral("a"), QStringLiteral("One"));
    writeTask(QStringLiteral("b"), QStringLiteral("Two"));
    reload();
    // Copied before completing, because the pending undo is expected to hold the task as it was
    // while open.
    const TaskItem one = todoNamed(QStringLiteral("One"));
    tasks->complete(one);
    ASSERT_EQ(tasks->completed().size(), 1);
    EXPECT_EQ(tasks->completed().first().id, QStringLiteral("a"));
    // The completion time comes from the test clock, so it can be compared exactly.
    EXPECT_EQ(tasks->completed().first().completedAt, clock.wallNow());
    EXPECT_EQ(tasks->pendingUndo(), one);
    EXPECT_TRUE(stored(QStringLiteral("a"))->completed);

    clock.advance(3);
    // A second completion takes over the single undo place, and the first can no longer be undone.
    tasks->complete(todoNamed(QStringLiteral("Two")));
    EXPECT_EQ(tasks->pendingUndo()->id, QStringLiteral("b"));
    clock.advance(3.5);   // 6.5 s after the first, 3.5 s after the second
    // Had the first completion's timer been left running, it would have cleared the second one's
    // undo by now.
    ASSERT_TRUE(tasks->pendingUndo());
    EXPECT_EQ(tasks->pendingUndo()->id, QStringLiteral("b"));
    // Now 4.1 seconds after the second completion, and the offer is gone; at 3.5 seconds it still
    // stood.
    clock.advance(0.6);
    EXPECT_FALSE(tasks->pendingUndo());

    // Undo within the window puts the task back at the front of the open ones.
    writeTask(QStringLiteral("c"), QStringLiteral("Three"));
    settle();
    reload();
    tasks->complete(todoNamed(QStringLiteral("Three")));
    clock.advance(1);
    tasks->undo();
    EXPECT_FALSE(tasks->pendingUndo());
    EXPECT_EQ(tasks->todo().first().id, QStringLiteral("c"));
    clock.advance(1);
    // Undo reaches the file as well, so the task stays open after the reload.
    EXPECT_FALSE(stored(QStringLiteral("c"))->completed);
    tasks->undo();   // nothing pending: nothing happens
    EXPECT_FALSE(tasks->lastError());
}

TEST_F(TaskStoreTest, ReopenAndMoveToTomorrowDueDays)
{
    // Reopening moves a past or missing due day to today and keeps a later one. Moving to tomorrow
    // counts from today and not from the old due day: 3 March becomes the 11th, not the 4th.
    struct Row {
        const char* due;        // DUE line or empty
        const char* edit;       // "reopen" or "tomorrow"
        QDate expected;
    } rows[] = {
        {"DUE;VALUE=DATE:20260308", "reopen", QDate(2026, 3, 10)},     // two days ago: today
        {"DUE;VALUE=DATE:20260317", "reopen", QDate(2026, 3, 17)},     // next week stays
        {"", "reopen", QDate(2026, 3, 10)},                             // none: today
        {"DUE;VALUE=DATE:20260303", "tomorrow", QDate(2026, 3, 11)},   // last week: tomorrow
        {"DUE;VALUE=DATE:20260310", "tomorrow", QDate(2026, 3, 11)},
    };
    int n = 0;
    for (const Row& r : rows) {
        // The uid doubles as the title, which lets the title check below look for it.
        const QString uid = QStringLiteral("t%1").arg(n++);
        QStringList extra;
        if (*r.due)
            extra << QLatin1String(r.due);
        if (QLatin1String(r.edit) == QLatin1String("reopen"))
            extra << QStringLiteral("STATUS:COMPLETED") << QStringLiteral("COMPLETED:20260310T070000Z");
        writeTask(uid, uid, extra);
        if (n > 1)
            settle();
        reload();
        TaskItem task;
        // Searches both lists, since the rows to reopen start out completed and the others are
        // still open.
        for (const TaskItem& t : tasks->todo() + tasks->completed())
            if (t.id == uid)
                task = t;
        // An item that wasn't found keeps its empty id and fails here, before it is passed to an
        // edit.
        ASSERT_EQ(task.id, uid) << r.due;
        if (QLatin1String(r.edit) == QLatin1String("reopen")) {
            tasks->reopen(task);
            EXPECT_EQ(tasks->todo().first().id, uid);
        } else {
            tasks->moveToTomorrow(task);
            EXPECT_FALSE(titles(tasks->todo()).contains(uid));
        }
        const auto item = stored(uid);
        ASSERT_TRUE(item && item->due) << r.due;
        // Compares the local day only, leaving the time of day aside.
        EXPECT_EQ(item->due->toLocalTime().date(), r.expected) << r.due << " " << r.edit;
        // Lets this row's delayed reload run, so that it doesn't fall into the next row.
        clock.advance(1);
    }
}

TEST_F(TaskStoreTest, TimeLimitsPrunedAndDuplicatedAfterAGoodSave)
{
    writeTask(QStringLiteral("a"), QStringLiteral("One"), {QStringLiteral("DUE;VALUE=DATE:20260310")});
    writeTask(QStringLiteral("b"), QStringLiteral("Two"));
    reload();
    // Limits are kept in the settings by task id, not in the calendar file.
    tasks->setTimeLimit(todoNamed(QStringLiteral("One")), 45);
    tasks->setTimeLimit(todoNamed(QStringLiteral("Two")), 15);
    EXPECT_EQ(read(keys::taskTimeLimits).value(QStringLiteral("a")), 45);

    // A failed save keeps the limits as they are.
    counting->writeError = QStringLiteral("read-only");
    tasks->duplicate(todoNamed(QStringLiteral("One")));
    EXPECT_EQ(tasks->lastError(), TaskStore::kSaveError);
    // Still two: no limit was stored for a copy that was never saved.
    EXPECT_EQ(read(keys::taskTimeLimits).size(), 2);
    counting->writeError.clear();

    TaskItem withAlarm = todoNamed(QStringLiteral("One"));
    // Gives the original an alarm, so the check on the copy below can show that alarms aren't
    // carried over.
    tasks->setReminder(withAlarm, local(2026, 3, 10, 15, 0));
    EXPECT_FALSE(tasks->lastError());   // a good edit clears it
    tasks->duplicate(todoNamed(QStringLiteral("One")));
    clock.advance(1);
    const QMap<QString, qint64> limits = read(keys::taskTimeLimits);
    // The limits of "a" and "b", and one for the copy.
    ASSERT_EQ(limits.size(), 3);
    QString copyId;
    // The copy's id isn't known beforehand, so it is found as the one key that is neither "a" nor
    // "b".
    for (auto it = limits.cbegin(); it != limits.cend(); ++it)
        if (it.key() != QLatin1String("a") && it.key() != QLatin1String("b"))
            copyId = it.key();
    EXPECT_EQ(limits.value(copyId), 45);
    const auto copy = stored(copyId);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title, QStringLiteral("One"));
    // The copy keeps title, due day and limit, but not the reminder.
    EXPECT_TRUE(copy->absoluteAlarms.isEmpty());
    EXPECT_EQ(copy->due->toLocalTime().date(), QDate(2026, 3, 10));

    // Moved away: its limit goes at the next reload.
    tasks->moveToTomorrow(todoNamed(QStringLiteral("Two")));
    clock.advance(1);
    EXPECT_FALSE(read(keys::taskTimeLimits).contains(QStringLiteral("b")));
    // Deleting removes the limit at once.
    for (const TaskItem& t : tasks->todo())
        if (t.id == QLatin1String("a"))
            tasks->remove(t);
    // The original and its copy are both called "One", so the task to remove was chosen by id. The
    // clock hasn't moved since, so no reload can have done the pruning.
    EXPECT_FALSE(read(keys::taskTimeLimits).contains(QStringLiteral("a")));
    clock.advance(1);
    EXPECT_FALSE(stored(QStringLiteral("a")));
}

TEST_F(TaskStoreTest, LastErrorTransitions)
{
    writeTask(QStringLiteral("a"), QStringLiteral("One"));
    reload();
    counting->writeError = QStringLiteral("disk full");
    tasks->add(QStringLiteral("New"));
    EXPECT_EQ(tasks->lastError(), TaskStore::kSaveError);
    tasks->refresh();   // a reload never clears it
    clock.runPending();
    EXPECT_EQ(tasks->lastError(), TaskStore::kSaveError);
    // A limit goes to the settings and saves no task, so it doesn't count as the good edit that
    // clears the error.
    tasks->setTimeLimit(todoNamed(QStringLiteral("One")), 10);
    EXPECT_EQ(tasks->lastError(), TaskStore::kSaveError);
    counting->writeError.clear();
    // The same call as the failed one, now with writing possible: a successful save clears the
    // error.
    tasks->add(QStringLiteral("New"));
    EXPECT_FALSE(tasks->lastError());

    // Access withdrawn with the list known: the save is refused.
    counting->forcedAccess = CalendarAccess::denied;
    tasks->add(QStringLiteral("Other"));
    EXPECT_EQ(tasks->lastError(), TaskStore::kSaveError);
    tasks->refresh();
    // Without access the lists are emptied during the call itself, with no scheduler turn needed.
    EXPECT_TRUE(tasks->todo().isEmpty());
    EXPECT_TRUE(tasks->isAccessDenied());
}

TEST_F(TaskStoreTest, ListNotResolvedWithoutAccessOrWhenCreationFails)
{
    // Access withdrawn before the list was known.
    counting->forcedAccess = CalendarAccess::denied;
    tasks->add(QStringLiteral("One"));
    // A list error and not a save error, because the store never got as far as knowing where to
    // save. With the list known, the same refusal is a save error.
    EXPECT_EQ(tasks->lastError(), TaskStore::kListError);
    EXPECT_FALSE(tasks->listID());

    // Write-only access: the lists empty, not "denied".
    counting->forcedAccess = CalendarAccess::writeOnly;
    reload();
    EXPECT_FALSE(tasks->isAccessDenied());
    EXPECT_TRUE(tasks->todo().isEmpty());

    // A failed list creation stores nothing, and the next try creates it.
    counting->forcedAccess.reset();
    // Removes the store's list and leaves only "Shopping", which also holds tasks. The store must
    // try to create its own list and not take over that one.
    QDir(root + QStringLiteral("/tasks")).removeRecursively();
    makeCalendar(QStringLiteral("other"), QStringLiteral("Shopping"), QStringLiteral("VTODO"));
    counting->createError = QStringLiteral("no space");
    reload();
    EXPECT_EQ(tasks->lastError(), TaskStore::kListError);
    EXPECT_FALSE(tasks->listID());
    // The id is stored only after a list exists, so a failed creation leaves the setting empty.
    EXPECT_EQ(read(keys::tasksReminderListID), QString());
    counting->createError.clear();
    // Adding looks for the list again and creates it before saving, so no separate reload is
    // needed.
    tasks->add(QStringLiteral("One"));
    ASSERT_TRUE(tasks->listID());
    EXPECT_NE(*tasks->listID(), QStringLiteral("other"));
    EXPECT_EQ(read(keys::tasksReminderListID), *tasks->listID());
    EXPECT_FALSE(tasks->lastError());
}

TEST_F(TaskStoreTest, ADeletedListIsResolvedAgainWithoutPruning)
{
    makeCalendar(QStringLiteral("other"), QStringLiteral("Shopping"), QStringLiteral("VTODO"));
    writeTask(QStringLiteral("a"), QStringLiteral("One"));
    reload();
    // Gives the task a limit, to show below whether a failed lookup would prune it.
    tasks->setTimeLimit(todoNamed(QStringLiteral("One")), 30);
    ASSERT_EQ(tasks->listID(), QStringLiteral("tasks"));

    // Deleted elsewhere, with a stored id that names it.
    QDir(root + QStringLiteral("/tasks")).removeRecursively();
    settle();
    tasks->refresh();
    // This turn finds that the stored id no longer names a list. The id is given up, while the
    // tasks and limits stay as they were.
    clock.runPending();
    EXPECT_FALSE(tasks->listID());
    EXPECT_EQ(titles(tasks->todo()), QStringList{QStringLiteral("One")});   // kept, not emptied
    EXPECT_EQ(read(keys::taskTimeLimits).value(QStringLiteral("a")), 30);    // never pruned on a failed lookup
    clock.advance(1);   // the reload that follows resolves a new list
    ASSERT_TRUE(tasks->listID());
    EXPECT_NE(*tasks->listID(), QStringLiteral("tasks"));
    EXPECT_EQ(read(keys::tasksReminderListID), *tasks->listID());
    tasks->add(QStringLiteral("Fresh"));
    clock.advance(1);
    // "One" went with its deleted list, so only the task added to the new list is left after the
    // reload.
    EXPECT_EQ(titles(tasks->todo()), QStringList{QStringLiteral("Fresh")});
    EXPECT_FALSE(tasks->lastError());
}

// Where the store would first read its calendar files (or wait for another thread reading
// them), a reload reads them on a worker first; reloads asked meanwhile join that read, and
// the lists are read on this thread only once they are at hand.
TEST_F(TaskStoreTest, WhileTheCalendarsAreNotAtHandAReloadReadsThemOnAWorkerFirst)
{
    writeTask(QStringLiteral("a"), QStringLiteral("Write report"), {QStringLiteral("DUE;VALUE=DATE:20260310")});
    // Forces the answer that the calendars would still have to be read, which sends the reload by
    // way of the worker.
    counting->forcedAtHand = false;
    const int reads = counting->calendarReads;
    int published = 0;
    tasks->refresh([&] { ++published; });
    tasks->refresh([&] { ++published; });
    // Two reloads were asked for and one read was made: the second joined the first.
    EXPECT_EQ(counting->calendarReads, reads + 1);   // the worker's read alone
    EXPECT_EQ(published, 0);

    // Lifts the forced answer before the scheduler runs, so the waiting reloads can go on to read
    // the lists.
    counting->forcedAtHand.reset();
    clock.runPending();
    // Both callbacks run although they shared one read, so a caller that joins isn't forgotten.
    EXPECT_EQ(published, 2);
    EXPECT_EQ(titles(tasks->todo()), QStringList{QStringLiteral("Write report")});
    EXPECT_EQ(tasks->listID(), QStringLiteral("tasks"));
}

TEST_F(TaskStoreTest, StaleReloadIsDropped)
{
    writeTask(QStringLiteral("a"), QStringLiteral("Older"));
    tasks->refresh();   // reads "Older" now, published on the next turn
    StoredTodoChange change;
    change.uid = QStringLiteral("a");
    change.title = QStringLiteral("New");
    // Written beneath the store, which makes the result it has already read but not yet published
    // out of date.
    ASSERT_TRUE(vdir->saveTodo(change).ok);
    int published = 0;
    // Reads "New" while the older result is still waiting. The newer request makes the older one
    // void, so "Older" can't come back over it.
    tasks->refresh([&] { ++published; });
    clock.runPending();
    EXPECT_EQ(titles(tasks->todo()), QStringList{QStringLiteral("New")});
    EXPECT_EQ(published, 1);
}

TEST_F(TaskStoreTest, MidnightReloads)
{
    writeTask(QStringLiteral("a"), QStringLiteral("Tomorrow's"), {QStringLiteral("DUE;VALUE=DATE:20260311")});
    reload();
    EXPECT_TRUE(tasks->todo().isEmpty());
    // 15 hours after 09:00 is midnight, when the task due on the 11th becomes today's.
    clock.advance(15 * 3600);   // 00:00 on the 11th
    // Midnight only asks for the reload; this second lets its delay pass.
    clock.advance(1);
    EXPECT_EQ(titles(tasks->todo()), QStringList{QStringLiteral("Tomorrow's")});
}

TEST_F(TaskStoreTest, OverdueByTheDayOnly)
{
    TaskItem t;
    // Two minutes lie between due time and now, but midnight is among them, so the task is
    // overdue.
    t.due = local(2026, 3, 9, 23, 59);
    EXPECT_TRUE(isOverdue(t, local(2026, 3, 10, 0, 1)));
    t.due = local(2026, 3, 10, 0, 0);
    // 23 hours past its due time, but still the same day, so not overdue.
    EXPECT_FALSE(isOverdue(t, local(2026, 3, 10, 23, 0)));
    t.due = local(2026, 3, 1);
    // A completed task is never overdue, here with a due day nine days back.
    t.isCompleted = true;
    EXPECT_FALSE(isOverdue(t, local(2026, 3, 10)));
    // Without a due day there is nothing to be late for, even when the task is open.
    t.due.reset();
    t.isCompleted = false;
    EXPECT_FALSE(isOverdue(t, local(2026, 3, 10)));
}

} // namespace
} // namespace tindral::test
