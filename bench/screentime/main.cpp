// Screen time's costs:
//  - a 400-day history of 40 applications a day: load (read and decode, main thread) under
//    150 ms, save under 30 ms of main-thread time (the tracker's save hands a shared copy to a
//    worker that encodes and writes it; timed with the next change of the days, which copies
//    the list while the worker still reads it); the worker's time and a save done wholly on
//    the calling thread are reported beside it;
//  - the tracker at rest on the real scheduler: its processor time over the run (10 minutes
//    by default) under 0.01 % of one core, waking only for its 30 s tick and for changes of
//    the application in front (none here).
#include "tools/screentime/ScreenTimeHistory.h"
#include "tools/screentime/ScreenTimeTracker.h"

#include "platform/ApplicationRegistry.h"
#include "platform/FrontmostApplication.h"
#include "platform/IdleTime.h"
#include "platform/Scheduler.h"
#include "platform/SessionEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>

using namespace tindral;

namespace {

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QList<ScreenTimeDay> bigHistory(const QTimeZone& zone)
{
    QList<ScreenTimeDay> days;
    const QDate first = QDate::currentDate().addDays(-399);
    for (int d = 0; d < 400; ++d) {
        ScreenTimeDay day = screentime::emptyDay(QDateTime(first.addDays(d), QTime(12, 0), zone), zone);
        for (int a = 0; a < 40; ++a) {
            ScreenTimeApp app;
            app.bundleID = QStringLiteral("org.example.Application%1").arg(a);
            app.name = QStringLiteral("Application %1").arg(a);
            app.path = QStringLiteral("/usr/share/applications/org.example.Application%1.desktop").arg(a);
            app.category = allScreenTimeCategories[size_t(a % 5)];
            for (int h = 8; h < 20; ++h)
                app.hourly[h] = double((a * 37 + h * 11 + d) % 600) + 0.25;
            app.opens = a % 7;
            day.apps.insert(app.bundleID, app);
        }
        day.unlocks = 12;
        day.switches = 140;
        day.firstUse = day.start.addSecs(8 * 3600 + 17);
        day.longestRun = 2400;
        day.longestRunApp = QStringLiteral("Application 3");
        days.append(day);
    }
    return days;
}

class StillFront : public FrontmostApplication {
public:
    std::optional<FrontmostApp> current() const override
    {
        FrontmostApp a;
        a.id = QStringLiteral("org.example.Editor");
        a.name = QStringLiteral("Editor");
        return a;
    }
};

class CountingIdle : public IdleTime {
public:
    int ticks = 0;
    std::optional<double> secondsSinceLastInput() override
    {
        ++ticks;
        return 0.0;
    }
};

class NoRegistry : public ApplicationRegistry {
public:
    std::optional<DesktopApplication> application(const QString&) const override { return std::nullopt; }
    std::optional<QIcon> icon(const QString&) const override { return std::nullopt; }
    bool launch(const QString&) override { return false; }
    bool isRunning(const QString&) const override { return false; }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double restSeconds = 600;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--rest-seconds")); i >= 0 && i + 1 < args.size())
        restSeconds = args.at(i + 1).toDouble();

    QTemporaryDir dir;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QString path = dir.filePath(QStringLiteral("ScreenTime/history.json"));
    bool ok = true;
    {
        screentime::History history(path, zone);
        history.setDays(bigHistory(zone));
        double bestSave = 1e9, bestLoad = 1e9, bestEncode = 1e9, bestMain = 1e9, bestWorker = 1e9;
        QList<double> mains;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer t;
            t.start();
            history.save();
            bestSave = std::min(bestSave, double(t.nsecsElapsed()) / 1e6);
            // As the tracker saves: the call, then a tick's change of today.
            t.restart();
            history.saveInBackground();
            ScreenTimeDay& today = history.days().last();
            today.apps.begin()->hourly[0] += 1;
            today.unlocks += 1;
            const double main = double(t.nsecsElapsed()) / 1e6;
            mains << main;
            bestMain = std::min(bestMain, main);
            history.waitForSaves();
            bestWorker = std::min(bestWorker, double(t.nsecsElapsed()) / 1e6);
            t.restart();
            const QByteArray text = screentime::encode(history.days());
            bestEncode = std::min(bestEncode, double(t.nsecsElapsed()) / 1e6);
            screentime::History reader(path, zone);
            t.restart();
            const auto result = reader.load();
            bestLoad = std::min(bestLoad, double(t.nsecsElapsed()) / 1e6);
            if (result != screentime::History::LoadResult::loaded || reader.days().size() != 400) {
                std::printf("load failed\n");
                return 1;
            }
        }
        std::printf("history: 400 days x 40 applications, %lld bytes\n", static_cast<long long>(QFileInfo(path).size()));
        std::sort(mains.begin(), mains.end());
        std::printf("load %.1f ms (target < 150); save %.2f ms of main-thread time (target < 30; rounds %.2f to %.2f ms), "
                    "%.1f ms on the worker until written; a save wholly on the calling thread %.1f ms (encoding alone %.1f ms)\n",
                    bestLoad, bestMain, mains.first(), mains.last(), bestWorker, bestSave, bestEncode);
        std::fflush(stdout);
        ok = ok && bestLoad < 150 && bestMain < 30;
    }

    // At rest: the real scheduler, a still application in front, nothing else happening; its
    // own history (today's day), saved once a minute as the tracker does while time is credited.
    StillFront front;
    CountingIdle idle;
    SessionEvents session;
    NoRegistry registry;
    ScreenTimeSources sources;
    sources.front = &front;
    sources.idle = &idle;
    sources.session = &session;
    sources.registry = &registry;
    sources.filePath = dir.filePath(QStringLiteral("rest/history.json"));
    sources.zone = zone;
    ScreenTimeTracker tracker(sources);
    tracker.start();
    const double cpu0 = processSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(int(restSeconds * 1000), &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = processSeconds() - cpu0;
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double share = cpu / elapsed * 100;
    const int expectedTicks = int(elapsed / ScreenTimeTracker::interval);
    std::printf("at rest for %.0f s: %.4f s of processor time (%.5f %% of one core, target < 0.01 %%), "
                "%d ticks (expected %d), %d saves\n",
                elapsed, cpu, share, idle.ticks, expectedTicks, tracker.saves());
    ok = ok && share < 0.01 && idle.ticks <= expectedTicks + 1;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
