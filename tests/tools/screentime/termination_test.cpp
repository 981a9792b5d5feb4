// The application ended by SIGTERM while its main thread is held by a long job, just after the
// tracker asked for a save: the history's write, on a worker, is finished before the process
// ends, and the file holds the days.
#include "ScreenTimeFixture.h"
#include "support/SignalledWhileBusy.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tindral;
using namespace tindral::test;
using screentime::History;

namespace {
constexpr const char* kPath = "TINDRAL_SCREENTIME_CHILD_PATH";
constexpr int kDays = 150;

// A history whose write takes some tens of milliseconds: longer than the signals take.
QList<ScreenTimeDay> manyDays()
{
    QList<ScreenTimeDay> days;
    for (int d = 0; d < kDays; ++d) {
        ScreenTimeDay day = screentime::emptyDay(QDateTime(QDate(2025, 1, 1).addDays(d), QTime(12, 0), berlin()), berlin());
        for (int a = 0; a < 40; ++a) {
            ScreenTimeApp app;
            app.bundleID = QStringLiteral("org.example.Application%1").arg(a);
            app.name = QStringLiteral("Application %1").arg(a);
            for (int h = 8; h < 20; ++h)
                app.hourly[h] = double((a * 37 + h * 11 + d) % 600) + 0.25;
            day.apps.insert(app.bundleID, app);
        }
        days.append(day);
    }
    return days;
}
} // namespace

// The program the test below starts.
TEST(ScreenTimeSignalChild, SaveThenLongJob)
{
    const QString path = qEnvironmentVariable(kPath);
    if (path.isEmpty())
        GTEST_SKIP() << "started by ScreenTimeTermination.ASigtermWhileBusyFinishesTheSave";
    History history(path, berlin());
    busyAfterChange([&] {
        history.setDays(manyDays());
        history.saveInBackground();
    });
}

// SIGTERM, then SIGINT at once (a log-out, then Ctrl+C): the second signal ends the grace at
// once, so what is finished then is what the process's writer holds.
TEST(ScreenTimeTermination, ASigtermWhileBusyFinishesTheSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ScreenTime/history.json"));
    const SignalledEnd end = signalWhileBusy(QStringLiteral("ScreenTimeSignalChild.SaveThenLongJob"),
                                             {QStringLiteral("%1=%2").arg(kPath, path)}, {SIGTERM, SIGINT});
    ASSERT_TRUE(end.ready) << end.output.toStdString();
    ASSERT_TRUE(end.ended) << "still running 30 s after SIGTERM";
    EXPECT_TRUE(end.endedBySignal);
    EXPECT_FALSE(end.jobFinished);
    History reopened(path, berlin());
    ASSERT_EQ(reopened.load(), History::LoadResult::loaded) << end.output.toStdString();
    EXPECT_EQ(reopened.days().size(), kDays);
}
