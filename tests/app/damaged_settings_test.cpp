// The application starting on a settings file that is damaged in the ways a crash, an older
// version or a hand edit leave it: each case runs in a process of its own, so the timers, the
// focus sessions and the closed notch are made through their real shared instances.
#include "TestSupport.h"
#include "duviv/ClosedNotchModel.h"
#include "platform/TypedSettings.h"
#include "shell/ShellSettings.h"
#include "tasks/TaskFocusManager.h"
#include "tasks/TasksSettings.h"
#include "tools/timers/TimersSettings.h"
#include "tools/timers/TimersStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cstdio>
#include <cstdlib>

using namespace tindral;

namespace {

struct Case {
    const char* what;
    QByteArray bytes;            // the file as the application finds it
    QString named;               // what the one log line names; empty when nothing is damaged
    QStringList timersKept;      // timer ids that must survive the next write
    QString sessionMoved;        // a focus session the older key held
};

const QString kTea = QStringLiteral("8C1E5A10-0000-4000-8000-000000000001");
const QString kBread = QStringLiteral("8C1E5A10-0000-4000-8000-000000000002");

// A settings file holding two countdowns (one running) and `extra` set by `patch`.
QByteArray fileWith(const std::function<void(QJsonObject& values)>& patch)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    {
        SettingsStore store(path);
        TimerItem tea = TimerItem::make(TimerKind::countdown, "Tea", TimerAccent::indigo, 180);
        tea.id = kTea;
        TimerItem bread = TimerItem::make(TimerKind::countdown, "Bread", TimerAccent::amber, 3600);
        bread.id = kBread;
        bread.start(QDateTime::currentDateTimeUtc());
        write(keys::timerItems, QList<TimerItem>{tea, bread}, store);
        write(keys::menubarIcon, false, store);
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    QJsonObject values = root.value("values").toObject();
    patch(values);
    root.insert("values", values);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void appendToTimers(QJsonObject& values, const QJsonObject& element)
{
    QJsonObject timers = values.value("timerItems").toObject();
    QJsonArray list = timers.value("array").toArray();
    list.append(element);
    timers.insert("array", list);
    values.insert("timerItems", timers);
}

QString olderSession()
{
    TaskFocusState old{"T1", "Write the report", 1500, QDateTime::currentDateTimeUtc().addSecs(600), 1500, false};
    return QString::fromUtf8(json::text(old.toJson()));
}

std::vector<Case> cases()
{
    return {
        {"root is an array", R"(["firstLaunch", false])", "and the settings start empty", {}, {}},
        {"root is a number", "1", "and the settings start empty", {}, {}},
        {"values is an array", R"({"values": []})", "and the settings start empty", {}, {}},
        {"one element of another kind in a list",
         fileWith([](QJsonObject& v) { appendToTimers(v, {{"integer", "not-a-number"}}); }), "\"timerItems\"",
         {kTea, kBread}, {}},
        {"a garbled timer text",
         fileWith([](QJsonObject& v) { appendToTimers(v, {{"string", "{\"id\":\"x\",\"kind\":"}}); }),
         "\"timerItems\"", {kTea, kBread}, {}},
        {"the older focus key with a session",
         fileWith([](QJsonObject& v) { v.insert("taskFocusState", QJsonObject{{"string", olderSession()}}); }), {},
         {kTea, kBread}, "T1"},
        {"the older focus key holding an integer",
         fileWith([](QJsonObject& v) { v.insert("taskFocusState", QJsonObject{{"integer", "7"}}); }),
         "\"taskFocusState\"", {kTea, kBread}, {}},
    };
}

// Starts the stores and the closed notch on `c`'s file, makes one change, and returns what
// went wrong (nothing when all is well).
QStringList startOn(const Case& c)
{
    QStringList wrong;
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(c.bytes);
    }
    test::DiagCapture diag;
    SettingsStore store(path);
    SettingsStore::setShared(&store);

    // The notch's refresh follows every settings change and asks the timers and the focus
    // sessions whether they are live: their start-up must not reach them while being made.
    ClosedNotchModel notch;
    (void)TaskFocusManager::shared();
    TimersStore& timers = TimersStore::shared();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    timers.add(QStringLiteral("Next"), 60);   // the next write
    QCoreApplication::processEvents();

    const QStringList copies = QDir(dir.path()).entryList({"settings.json.corrupt-*"});
    if (c.named.isEmpty()) {
        if (!copies.isEmpty())
            wrong << "a copy was made of a sound file";
    } else {
        if (copies.size() != 1) {
            wrong << QStringLiteral("%1 copies of the file as it was").arg(copies.size());
        } else {
            QFile kept(dir.filePath(copies.first()));
            kept.open(QIODevice::ReadOnly);
            if (kept.readAll() != c.bytes)
                wrong << "the copy differs from the file as it was";
        }
        int naming = 0;
        for (const QString& l : diag.lines)
            naming += l.contains(c.named) ? 1 : 0;
        if (naming != 1)
            wrong << QStringLiteral("%1 log lines name %2: %3").arg(naming).arg(c.named, diag.lines.join(" | "));
    }

    SettingsStore reloaded(path);
    QStringList ids;
    for (const TimerItem& t : read(keys::timerItems, reloaded))
        ids << t.id;
    for (const QString& id : c.timersKept)
        if (!ids.contains(id))
            wrong << "timer " + id + " was lost";
    if (reloaded.hasStored("taskFocusState"))
        wrong << "the older focus key is still there";
    if (!c.sessionMoved.isEmpty()) {
        bool moved = false;
        for (const TaskFocusState& s : read(keys::taskFocusSessions, reloaded))
            moved = moved || s.taskID == c.sessionMoved;
        if (!moved)
            wrong << "the older session did not move into the list";
    }
    SettingsStore::setShared(nullptr);
    return wrong;
}

[[noreturn]] void startAndExit(const Case& c)
{
    const QStringList wrong = startOn(c);
    if (!wrong.isEmpty())
        std::fprintf(stderr, "%s\n", wrong.join("\n").toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(wrong.isEmpty() ? 0 : 1);
}

} // namespace

TEST(DamagedSettingsDeathTest, TheAppStartsKeepsWhatIsReadableAndSetsTheRestAside)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(startAndExit(c), ::testing::ExitedWithCode(0), "");
    }
}
