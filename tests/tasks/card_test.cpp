/*
 * Checks the model behind the task card: its lists, menus, renaming, editors, adding, access
 * prompts and row texts, then its row model and the reminder dates by themselves. Most card tests
 * write reminder files, have them read with reload() or with appear() and a clock turn, act on the
 * card and look at the card, the store or the settings. Virtual time moves only when a test
 * advances it, so exact times can be compared. The last two tests use no fixture.
 */
#include "TasksFixture.h"
#include "shell/ShellServices.h"
#include "tasks/TasksCardModel.h"

#include <QLocale>
#include <QSignalSpy>

namespace tindral::test {
namespace {

// Adds the card to the task fixture. The card is made after the shared store, focus manager and
// coordinator are in place, and goes before they are taken away.
class TasksCardTest : public TasksFixture {
protected:
    void SetUp() override
    {
        TasksFixture::SetUp();
        card = std::make_unique<TasksCardModel>();
    }
    void TearDown() override
    {
        card.reset();
        TasksFixture::TearDown();
    }
    QStringList visibleIds() const
    {
        QStringList out;
        for (const TaskItem& t : card->visibleTaskItems())
            out << t.id;
        return out;
    }
    // Flattens one menu level to its titles, with a dash for a divider, so that a comparison also
    // checks where the divider stands; submenus are left to submenu().
    static QStringList titlesOf(const QVariantList& menu)
    {
        QStringList out;
        for (const QVariant& v : menu) {
            const QVariantMap m = v.toMap();
            out << (m.value(QStringLiteral("type")) == QLatin1String("divider") ? QStringLiteral("—")
                                                                                : m.value(QStringLiteral("title")).toString());
        }
        return out;
    }
    static QVariantList submenu(const QVariantList& menu, const QString& title)
    {
        for (const QVariant& v : menu)
            if (v.toMap().value(QStringLiteral("title")) == title)
                return v.toMap().value(QStringLiteral("items")).toList();
        return {};
    }
    std::unique_ptr<TasksCardModel> card;
};

TEST_F(TasksCardTest, ListHeightTable)
{
    // Rows are 24 high with 4 between them: two give 24 + 4 + 24 = 52, three give 80. Beyond three
    // the height stays at 80 and the list scrolls. An open editor adds 34: one row gives 24 + 34 =
    // 58, three give 114, none 34.
    struct Row {
        int count;
        bool editor;
        double height;
    } rows[] = {{0, false, 0}, {1, false, 24}, {2, false, 52}, {3, false, 80}, {7, false, 80},
                {1, true, 58}, {3, true, 114}, {0, true, 34}};
    for (const Row& r : rows)
        EXPECT_EQ(TasksCardModel::listHeightFor(r.count, r.editor), r.height) << r.count << " " << r.editor;
}

TEST_F(TasksCardTest, VisibleTasksFocusedFirstAndTabs)
{
    for (const char* id : {"a", "b", "c", "d"})
        writeTask(QLatin1String(id), QLatin1String(id));
    // 07:00 UTC is 8:00 in Berlin, an hour before the fixture's now, so the task was completed
    // today.
    writeTask(QStringLiteral("e"), QStringLiteral("e"), {QStringLiteral("STATUS:COMPLETED"), QStringLiteral("COMPLETED:20260310T070000Z")});
    card->appear();
    clock.runPending();
    const QStringList before = visibleIds();
    ASSERT_EQ(before.size(), 4);
    EXPECT_TRUE(card->scrolls());
    focus->start(card->visibleTaskItems().at(2));
    QStringList expected = before;
    // The focused task goes to the front and the others keep their order: a b c d becomes c a b d.
    expected.move(2, 0);
    EXPECT_EQ(visibleIds(), expected);
    card->selectTab(QStringLiteral("completed"));
    EXPECT_EQ(visibleIds(), QStringList{QStringLiteral("e")});
    EXPECT_EQ(card->emptyText(), QStringLiteral("Nothing completed yet"));
    EXPECT_GT(coordinator->suppressAutoCloseUntil(), clock.wallNow().addSecs(2));   // tabs hold the panel open
}

TEST_F(TasksCardTest, InnerScrollFollowsHoverAndCount)
{
    for (const char* id : {"a", "b", "c", "d"})
        writeTask(QLatin1String(id), QLatin1String(id));
    card->setActive(true);
    card->appear();
    clock.runPending();
    // With four tasks the list can scroll, so hovering it claims the scroll for the card and
    // leaving gives it back.
    card->setListHovered(true);
    EXPECT_TRUE(coordinator->homeInnerScrollActive());
    card->setListHovered(false);
    EXPECT_FALSE(coordinator->homeInnerScrollActive());
    card->setListHovered(true);
    // The pointer stays over the list; the count alone, four down to three, ends the scrolling.
    tasks->remove(card->visibleTaskItems().first());   // three remain: no scrolling
    EXPECT_FALSE(coordinator->homeInnerScrollActive());
    card->setActive(false);
    EXPECT_FALSE(coordinator->homeInnerScrollActive());
}

TEST_F(TasksCardTest, MenuSets)
{
    writeTask(QStringLiteral("a"), QStringLiteral("Open"));
    writeTask(QStringLiteral("c"), QStringLiteral("Closed"), {QStringLiteral("STATUS:COMPLETED"), QStringLiteral("COMPLETED:20260310T070000Z")});
    reload();
    const TaskItem open = todoNamed(QStringLiteral("Open"));
    EXPECT_EQ(titlesOf(card->taskMenuItems(tasks->completed().first())),
              (QStringList{QStringLiteral("Mark as Not Done"), QStringLiteral("Duplicate"), QStringLiteral("—"), QStringLiteral("Delete")}));
    EXPECT_EQ(titlesOf(card->taskMenuItems(open)),
              (QStringList{QStringLiteral("Focus"), QStringLiteral("Mark as Done"), QStringLiteral("Rename…"),
                           QStringLiteral("Set Time Limit"), QStringLiteral("Remind Me"), QStringLiteral("Move to Tomorrow"),
                           QStringLiteral("Duplicate"), QStringLiteral("Send to"), QStringLiteral("—"), QStringLiteral("Delete")}));
    EXPECT_EQ(titlesOf(submenu(card->taskMenuItems(open), QStringLiteral("Set Time Limit"))),
              (QStringList{QStringLiteral("15 Minutes"), QStringLiteral("25 Minutes"), QStringLiteral("45 Minutes"),
                           QStringLiteral("60 Minutes"), QStringLiteral("Custom…")}));
    EXPECT_EQ(titlesOf(submenu(card->taskMenuItems(open), QStringLiteral("Remind Me"))),
              (QStringList{QStringLiteral("In 30 Minutes"), QStringLiteral("In 1 Hour"), QStringLiteral("This Evening"),
                           QStringLiteral("Tomorrow Morning"), QStringLiteral("Custom…")}));

    // The actions name the task by its id; `open` is a copy from before them, so the task is
    // fetched again for the second menu.
    card->perform(QStringLiteral("timeLimit"), open.id, QStringLiteral("45"));
    card->perform(QStringLiteral("remind"), open.id, QStringLiteral("oneHour"));
    card->perform(QStringLiteral("focus"), open.id);
    const TaskItem now = todoNamed(QStringLiteral("Open"));
    const QVariantList menu = card->taskMenuItems(now);
    EXPECT_EQ(titlesOf(menu).first(), QStringLiteral("Stop Focus"));
    EXPECT_TRUE(titlesOf(submenu(menu, QStringLiteral("Set Time Limit"))).contains(QStringLiteral("Remove Time Limit")));
    EXPECT_TRUE(titlesOf(submenu(menu, QStringLiteral("Remind Me"))).contains(QStringLiteral("Remove Reminder")));
    EXPECT_EQ(now.remindAt, clock.wallNow().addSecs(3600));

    // The setting is read when the menu is built: the same task loses the entry without a reload.
    write(keys::agentHandoffEnabled, false);
    EXPECT_FALSE(titlesOf(card->taskMenuItems(now)).contains(QStringLiteral("Send to")));
    EXPECT_TRUE(card->handoffTargets().isEmpty());
}

TEST_F(TasksCardTest, RenameEscapeVersusFocusLoss)
{
    writeTask(QStringLiteral("a"), QStringLiteral("Old"));
    reload();
    int focusRequests = 0;
    // Counts requests to put the focus in the rename field. beginRename() must not send one
    // itself: the request comes with the next clock turn.
    QObject::connect(card.get(), &TasksCardModel::renameFocusRequested, [&] { ++focusRequests; });
    card->beginRename(QStringLiteral("a"));
    EXPECT_EQ(card->renamingID(), QStringLiteral("a"));
    EXPECT_EQ(card->renameText(), QStringLiteral("Old"));
    EXPECT_EQ(focusRequests, 0);
    clock.runPending();
    EXPECT_EQ(focusRequests, 1);   // on the next turn

    card->setRenameText(QStringLiteral("Discarded"));
    card->cancelRename();
    card->renameFocusLost();   // the field losing focus after Escape saves nothing
    EXPECT_EQ(todoNamed(QStringLiteral("Old")).id, QStringLiteral("a"));

    card->beginRename(QStringLiteral("a"));
    // Without Escape, losing focus saves, with the spaces around the title trimmed.
    card->setRenameText(QStringLiteral("  Kept "));
    card->renameFocusLost();
    EXPECT_TRUE(card->renamingID().isEmpty());
    EXPECT_EQ(tasks->todo().first().title, QStringLiteral("Kept"));

    // Completed tasks are not renamed.
    writeTask(QStringLiteral("c"), QStringLiteral("Done"), {QStringLiteral("STATUS:COMPLETED"), QStringLiteral("COMPLETED:20260310T070000Z")});
    // The file is written behind the store's back, so the watcher gets a chance to notice it
    // before the read.
    settle();
    reload();
    card->beginRename(QStringLiteral("c"));
    EXPECT_TRUE(card->renamingID().isEmpty());
}

TEST_F(TasksCardTest, EditorStartValuesAndStepper)
{
    writeTask(QStringLiteral("a"), QStringLiteral("Plain"));
    writeTask(QStringLiteral("b"), QStringLiteral("Limited"));
    reload();
    // Written straight to the settings, so the editor must find the stored 45 for one task and
    // fall back to 25 for the other.
    write(keys::taskTimeLimits, QMap<QString, qint64>{{QStringLiteral("b"), 45}});
    card->openEditor(QStringLiteral("timeLimit"), QStringLiteral("a"));
    EXPECT_EQ(card->customMinutes(), 25);
    EXPECT_EQ(card->customMinutesText(), QStringLiteral("25 min"));
    EXPECT_EQ(card->listHeight(), 52 + 34);
    card->openEditor(QStringLiteral("timeLimit"), QStringLiteral("b"));   // the slot moves
    EXPECT_EQ(card->editorTaskID(), QStringLiteral("b"));
    EXPECT_EQ(card->customMinutes(), 45);
    // A step is 5 minutes and the value stays within 5 to 240: sixty steps up from 45 would reach
    // 345 and stop at 240, sixty down from there stop at 5.
    for (int i = 0; i < 60; ++i)
        card->stepMinutes(1);
    EXPECT_EQ(card->customMinutes(), 240);
    for (int i = 0; i < 60; ++i)
        card->stepMinutes(-1);
    EXPECT_EQ(card->customMinutes(), 5);
    card->stepMinutes(1);
    card->closeEditor(false);
    EXPECT_EQ(read(keys::taskTimeLimits).value(QStringLiteral("b")), 45);   // Cancel stores nothing
    card->openEditor(QStringLiteral("timeLimit"), QStringLiteral("b"));
    // Two steps down from the stored 45 give 35, kept because the editor is closed with true.
    card->stepMinutes(-2);
    card->closeEditor(true);
    EXPECT_EQ(read(keys::taskTimeLimits).value(QStringLiteral("b")), 35);
    EXPECT_TRUE(card->editorKind().isEmpty());

    card->openEditor(QStringLiteral("reminder"), QStringLiteral("a"));
    // Without a reminder the editor starts one hour from now; with one, as further down, at the
    // reminder's own time.
    EXPECT_EQ(card->customDate(), clock.wallNow().addSecs(3600));
    EXPECT_FALSE(card->setCustomDateText(QStringLiteral("tomorrow")));
    EXPECT_TRUE(card->setCustomDateText(QStringLiteral("2026-03-10 16:30")));
    card->closeEditor(true);
    EXPECT_EQ(todoNamed(QStringLiteral("Plain")).remindAt, local(2026, 3, 10, 16, 30));
    card->openEditor(QStringLiteral("reminder"), QStringLiteral("a"));
    EXPECT_EQ(card->customDate(), local(2026, 3, 10, 16, 30));
    EXPECT_TRUE(card->setCustomDateText(QStringLiteral("2020-01-01 10:00")));   // the past is not offered
    EXPECT_EQ(card->customDate(), clock.wallNow());
}

TEST_F(TasksCardTest, AddRowAndAccessPrompt)
{
    reload();
    // A title of spaces only clears the field and adds nothing; the clock moves on so that a task
    // added late would be seen.
    card->setNewTitle(QStringLiteral("   "));
    card->submitNewTask();
    EXPECT_TRUE(card->newTitle().isEmpty());
    clock.advance(1);
    EXPECT_TRUE(tasks->todo().isEmpty());
    card->setNewTitle(QStringLiteral("Buy milk"));
    card->submitNewTask();
    clock.advance(1);
    EXPECT_EQ(titles(tasks->todo()), QStringList{QStringLiteral("Buy milk")});

    // Four states share two prompts: where access can still be asked for, the button allows it;
    // where it is denied or restricted, the button leads to the settings.
    struct Row {
        CalendarAccess access;
        const char* text;
        const char* button;
    } rows[] = {
        {CalendarAccess::notDetermined, "Keep today's tasks in Reminders", "Allow"},
        {CalendarAccess::writeOnly, "Keep today's tasks in Reminders", "Allow"},
        {CalendarAccess::denied, "Reminders access is off", "Open Settings"},
        {CalendarAccess::restricted, "Reminders access is off", "Open Settings"},
    };
    for (const Row& r : rows) {
        counting->forcedAccess = r.access;
        reload();
        EXPECT_FALSE(card->hasAccess());
        EXPECT_EQ(card->accessText(), QLatin1String(r.text));
        EXPECT_EQ(card->accessButtonTitle(), QLatin1String(r.button));
    }
    QString shown;
    // Borrows the shared hook to catch the pane. The hook refers to the local `shown`, so it is
    // replaced again before the test returns.
    ShellServices::shared().showSettings = [&](std::optional<SettingsPane> pane) { shown = pane ? settingsPaneTag(*pane) : QString(); };
    // Access is still `restricted` from the last row, so the button leads to the settings.
    card->accessButtonTapped();
    EXPECT_EQ(shown, QStringLiteral("Calendar"));
    ShellServices::shared().showSettings = [](std::optional<SettingsPane>) {};
}

TEST_F(TasksCardTest, RowTextsAndPlainTitles)
{
    // Due on 9 March, the day before the fixture's today, hence overdue.
    writeTask(QStringLiteral("a"), QStringLiteral("<b>x</b>"), {QStringLiteral("DUE;VALUE=DATE:20260309")});
    reload();
    const QVariantMap row = card->visibleTasks().first().toMap();
    EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QStringLiteral("<b>x</b>"));   // shown as plain text
    EXPECT_TRUE(row.value(QStringLiteral("isOverdue")).toBool());
    EXPECT_EQ(row.value(QStringLiteral("checkboxHelp")).toString(), QStringLiteral("Mark as done"));

    TaskItem t;
    t.remindAt = local(2026, 3, 10, 17, 30);
    const QString today = TasksCardModel::reminderLabel(t, local(2026, 3, 10, 9));
    EXPECT_FALSE(today.isEmpty());
    // The weekday appears only when the reminder is on another day. It is spelled through QLocale,
    // so the check does not depend on the language the test runs in.
    EXPECT_FALSE(today.contains(QLocale().toString(QDate(2026, 3, 10), QStringLiteral("ddd"))));
    t.remindAt = local(2026, 3, 11, 9);
    EXPECT_TRUE(TasksCardModel::reminderLabel(t, local(2026, 3, 10, 9)).startsWith(QLocale().toString(QDate(2026, 3, 11), QStringLiteral("ddd"))));
    EXPECT_TRUE(TasksCardModel::reminderLabel(t, local(2026, 3, 11, 10)).isEmpty());   // past: none

    // The time limit shows until a session starts; then the time left.
    tasks->setTimeLimit(todoNamed(QStringLiteral("<b>x</b>")), 25);
    EXPECT_EQ(card->visibleTasks().first().toMap().value(QStringLiteral("timeLimitText")).toString(), QStringLiteral("25m"));
    focus->start(todoNamed(QStringLiteral("<b>x</b>")));
    QVariantMap running = card->visibleTasks().first().toMap();
    EXPECT_TRUE(running.value(QStringLiteral("timeLimitText")).toString().isEmpty());
    EXPECT_EQ(running.value(QStringLiteral("timerText")).toString(), QStringLiteral("25:00"));
    // The whole 25 minutes, 1500 s, pass at once on the virtual clock. A row map is a snapshot, so
    // it is read again.
    clock.advance(25 * 60);
    running = card->visibleTasks().first().toMap();
    EXPECT_EQ(running.value(QStringLiteral("timerText")).toString(), QStringLiteral("Time's up"));
    EXPECT_TRUE(running.value(QStringLiteral("expired")).toBool());
}

// The card's row model turns each new list into the fewest removals, insertions and moves:
// its rows are the new list, it never starts over, and a row that stays keeps its index (the
// list view keeps its delegate and its place).
TEST(TaskRows, NewListsBecomeRemovalsInsertionsAndMoves)
{
    // Makes one task from each letter, with the letter as its id, so a list can be written as a
    // word.
    auto tasksOf = [](const QString& ids) {
        QList<TaskItem> out;
        for (QChar c : ids)
            out.append(TaskItem{QString(c), QStringLiteral("Task ") + c, {}, false, {}, {}});
        return out;
    };
    int made = 0;
    TaskRowsModel rows([&made](const TaskItem& t) {
        ++made;
        return QVariantMap{{QStringLiteral("id"), t.id}, {QStringLiteral("title"), t.title}};
    });
    // Reads the order through the id role, which does not call the row maker: `made` is still 0
    // after all the steps.
    auto ids = [&rows] {
        QString out;
        for (int i = 0; i < rows.rowCount(); ++i)
            out += rows.data(rows.index(i), TaskRowsModel::taskIdRole).toString();
        return out;
    };
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved), inserted(&rows, &QAbstractItemModel::rowsInserted),
        moved(&rows, &QAbstractItemModel::rowsMoved), reset(&rows, &QAbstractItemModel::modelReset);
    struct Step {
        const char* to;
        // Counts signals, not rows: six neighbours removed together are one removal, as in the
        // step to the empty list.
        int removals, insertions, moves;   // -1: not counted
    } steps[] = {
        {"abcdef", 0, 1, 0},    // the first read: one insertion
        {"abdef", 1, 0, 0},     // one completed
        {"dabef", 0, 0, 1},     // a focus session puts its task first
        {"dabxyef", 0, 1, 0},   // two added together
        {"dabxyef", 0, 0, 0},   // the clock ticked: rows changed in place
        {"yxfeba", 1, 0, -1},   // the other tab
        {"", 1, 0, 0},
        {"qrs", 0, 1, 0},
    };
    // Qt keeps a persistent index on its row through insertions and moves, so it must go on naming
    // task a. It is taken in the first step and turns invalid when the list is emptied; the last
    // list has no a to take.
    QPersistentModelIndex a;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.to);
        removed.clear();
        inserted.clear();
        moved.clear();
        rows.setTasks(tasksOf(QString::fromLatin1(step.to)));
        EXPECT_EQ(ids(), QString::fromLatin1(step.to));
        EXPECT_EQ(removed.size(), step.removals);
        EXPECT_EQ(inserted.size(), step.insertions);
        // Going to yxfeba drops d and reorders the rest; how many moves that takes is left open.
        if (step.moves >= 0)
            EXPECT_EQ(moved.size(), step.moves);
        if (a.isValid())
            EXPECT_EQ(rows.data(a, TaskRowsModel::taskIdRole).toString(), QStringLiteral("a"));
        else if (QString::fromLatin1(step.to).contains(QLatin1Char('a')))
            a = rows.index(int(QString::fromLatin1(step.to).indexOf(QLatin1Char('a'))));
    }
    EXPECT_EQ(reset.size(), 0);
    // Rows are made when they are asked for, not when the list changes.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(rows.data(rows.index(1), TaskRowsModel::taskRole).toMap().value(QStringLiteral("title")),
              QStringLiteral("Task r"));
    EXPECT_EQ(made, 1);
}

TEST(ReminderPresets, DatesAcrossDaylightSaving)
{
    // No fixture sets the zone here, and the dates below depend on Berlin's changes of clock.
    ZoneScope zone("Europe/Berlin");
    auto at = [](int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); };
    // This Evening means 18:00, or an hour from now once 18:00 is reached: 17:30 gives 18:00,
    // 18:00 gives 19:00. Tomorrow Morning is 9:00 by the wall clock, though on the nights of the
    // change it is 10 or 12 real hours from 22:00 instead of 11. In 1 Hour is real time: 1:30 on
    // 29 March gives 3:30, as 2:00 to 3:00 is skipped.
    struct Row {
        ReminderPreset preset;
        QDateTime now;
        QDateTime expected;
    } rows[] = {
        {ReminderPreset::thisEvening, at(2026, 3, 10, 17, 30), at(2026, 3, 10, 18, 0)},
        {ReminderPreset::thisEvening, at(2026, 3, 10, 18, 0), at(2026, 3, 10, 19, 0)},
        {ReminderPreset::thisEvening, at(2026, 3, 10, 20, 15), at(2026, 3, 10, 21, 15)},
        {ReminderPreset::tomorrowMorning, at(2026, 3, 10, 23, 59), at(2026, 3, 11, 9, 0)},
        // Clocks go forward on 29 March and back on 25 October.
        {ReminderPreset::tomorrowMorning, at(2026, 3, 28, 22, 0), at(2026, 3, 29, 9, 0)},
        {ReminderPreset::tomorrowMorning, at(2026, 10, 24, 22, 0), at(2026, 10, 25, 9, 0)},
        {ReminderPreset::thisEvening, at(2026, 3, 29, 12, 0), at(2026, 3, 29, 18, 0)},
        {ReminderPreset::oneHour, at(2026, 3, 29, 1, 30), at(2026, 3, 29, 3, 30)},
    };
    for (const Row& r : rows)
        EXPECT_EQ(reminderpreset::date(r.preset, r.now), r.expected)
            << reminderpreset::rawValue(r.preset).toStdString() << " " << r.now.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(reminderpreset::title(ReminderPreset::tomorrowMorning), QStringLiteral("Tomorrow Morning"));
    EXPECT_EQ(reminderpreset::fromRaw(QStringLiteral("thisEvening")), ReminderPreset::thisEvening);
}

} // namespace
} // namespace tindral::test
