// The focus sessions starting on a settings file that is damaged in the ways a crash, an
// older version or a hand edit leave it: each case runs in a process of its own, so the focus
// manager is made through its real shared instance while the closed notch's refresh (which
// asks every closed activity whether it is live on each settings change) follows the store.
#include "TestSupport.h"
#include "platform/TypedSettings.h"
#include "shell/FeatureRegistry.h"
#include "tasks/TaskFocusManager.h"
#include "tasks/TasksFeature.h"
#include "tasks/TasksSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstdlib>

using namespace tindral;

namespace {

struct Case {
    const char* what;
    QByteArray bytes;          // the file as the application finds it
    QString named;             // what the one log line names; empty when nothing is damaged
    bool keepsTheRest = true;  // the good timer texts and session survive the next write
    QString sessionMoved;      // a focus session the older key held
};

const QString kTimerText = QStringLiteral("{\"id\":\"TEA-1\",\"kind\":\"countdown\",\"title\":\"Tea\"}");

QString sessionText(const QString& id, int minutesLeft)
{
    TaskFocusState s{id, "Task " + id, 1500, QDateTime::currentDateTimeUtc().addSecs(minutesLeft * 60), 1500, false};
    return QString::fromUtf8(json::text(s.toJson()));
}

// A sound file (two stored lists: timer texts and one running focus session) changed by `patch`.
QByteArray fileWith(const std::function<void(QJsonObject& values)>& patch)
{
    QJsonObject values{
        {"timerItems", QJsonObject{{"array", QJsonArray{QJsonObject{{"string", kTimerText}}}}}},
        {"taskFocusSessions", QJsonObject{{"array", QJsonArray{QJsonObject{{"string", sessionText("S1", 20)}}}}}},
        {"menubarIcon", QJsonObject{{"bool", false}}},
    };
    patch(values);
    return QJsonDocument(QJsonObject{{"version", 1}, {"values", values}}).toJson(QJsonDocument::Compact);
}

void append(QJsonObject& values, const char* key, const QJsonObject& element)
{
    QJsonObject entry = values.value(key).toObject();
    QJsonArray list = entry.value("array").toArray();
    list.append(element);
    entry.insert("array", list);
    values.insert(key, entry);
}

std::vector<Case> cases()
{
    const QString shape = QStringLiteral("and the settings start empty");
    return {
        {"root is an array", R"(["firstLaunch", false])", shape, false, {}},
        {"root is a number", "1", shape, false, {}},
        {"values is an array", R"({"values": []})", shape, false, {}},
        {"one element of another kind in a list",
         fileWith([](QJsonObject& v) { append(v, "timerItems", {{"integer", "not-a-number"}}); }), "\"timerItems\""},
        {"a garbled session text",
         fileWith([](QJsonObject& v) { append(v, "taskFocusSessions", {{"string", "{\"taskID\":\"S2\",\"dur"}}); }),
         "\"taskFocusSessions\""},
        {"the older focus key with a session",
         fileWith([](QJsonObject& v) { v.insert("taskFocusState", QJsonObject{{"string", sessionText("T1", 10)}}); }),
         {}, true, "T1"},
        {"the older focus key holding an integer",
         fileWith([](QJsonObject& v) { v.insert("taskFocusState", QJsonObject{{"integer", "7"}}); }),
         "\"taskFocusState\""},
    };
}

// Starts the focus sessions on `c`'s file under the notch's refresh, makes one change, and
// returns what went wrong (nothing when all is well).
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

    registerTasksFeature(FeatureRegistry::shared());
    QObject notch;
    QObject::connect(&store, &SettingsStore::valueChanged, &notch, [] {
        for (const ClosedActivityRegistration& a : FeatureRegistry::shared().closedActivities())
            if (a.isLive)
                (void)a.isLive();
    });
    TaskFocusManager& focus = TaskFocusManager::shared();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    // The next writes: of the sessions' list and of another key.
    focus.pause(QStringLiteral("S1"));
    write(keys::taskDefaultFocusMinutes, qint64(30));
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
    if (reloaded.hasStored("taskFocusState"))
        wrong << "the older focus key is still there";
    QStringList sessions;
    for (const TaskFocusState& s : read(keys::taskFocusSessions, reloaded))
        sessions << s.taskID;
    if (c.keepsTheRest) {
        if (!reloaded.storedObject("timerItems").toList().contains(QVariant(kTimerText)))
            wrong << "the good timer was lost";
        if (!sessions.contains("S1"))
            wrong << "the good session was lost: " + sessions.join(",");
    }
    if (!c.sessionMoved.isEmpty() && !sessions.contains(c.sessionMoved))
        wrong << "the older session did not move into the list";
    if (reloaded.object("taskDefaultFocusMinutes").toLongLong() != 30)
        wrong << "the change after the start was not saved";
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

TEST(DamagedSettingsDeathTest, FocusSessionsStartKeepWhatIsReadableAndSetTheRestAside)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(startAndExit(c), ::testing::ExitedWithCode(0), "");
    }
}
