#include "support/VirtualScheduler.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

using namespace tindral;

TEST(VirtualScheduler, DelayedWorkRunsInDueOrderWithTheClockAtItsTime)
{
    VirtualScheduler s;
    const double t0 = s.continuousNow();
    std::vector<std::pair<QString, double>> ran;
    s.after(2.0, [&] { ran.emplace_back("b", s.continuousNow() - t0); });
    s.after(1.0, [&] { ran.emplace_back("a", s.continuousNow() - t0); });
    s.after(2.0, [&] { ran.emplace_back("c", s.continuousNow() - t0); });   // tie: scheduling order
    s.advance(1.5);
    ASSERT_EQ(ran.size(), 1u);
    s.advance(0.5);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0], std::make_pair(QString("a"), 1.0));
    EXPECT_EQ(ran[1], std::make_pair(QString("b"), 2.0));
    EXPECT_EQ(ran[2], std::make_pair(QString("c"), 2.0));
}

TEST(VirtualScheduler, WorkScheduledWhileAdvancingRunsWhenItFallsInsideTheStep)
{
    VirtualScheduler s;
    QStringList ran;
    s.after(1.0, [&] {
        ran << "first";
        s.after(1.0, [&] { ran << "second"; });
        s.after(5.0, [&] { ran << "late"; });
    });
    s.advance(3.0);
    EXPECT_EQ(ran, (QStringList{"first", "second"}));
    EXPECT_EQ(s.pendingCount(), 1);
}

TEST(VirtualScheduler, CancellationHolds)
{
    VirtualScheduler s;
    int runs = 0;
    ScheduledWork once = s.after(1.0, [&] { ++runs; });
    ScheduledWork copy = once;
    copy.cancel();
    EXPECT_FALSE(once.isActive());
    ScheduledWork repeating = s.every(1.0, 0.2, [&] { ++runs; });
    s.advance(2.5);
    EXPECT_EQ(runs, 2);
    repeating.cancel();
    s.advance(10);
    EXPECT_EQ(runs, 2);
}

TEST(VirtualScheduler, RepeatingWorkWithToleranceNeverRunsEarly)
{
    VirtualScheduler s;
    const double t0 = s.continuousNow();
    std::vector<double> at;
    s.every(0.5, 0.2, [&] { at.push_back(s.continuousNow() - t0); });
    s.advance(0.49);
    EXPECT_TRUE(at.empty());
    s.advance(1.01);
    EXPECT_EQ(at, (std::vector<double>{0.5, 1.0, 1.5}));
}

TEST(VirtualScheduler, ContextBoundWorkStopsWithItsContext)
{
    VirtualScheduler s;
    int runs = 0;
    auto* context = new QObject;
    s.after(1.0, context, [&] { ++runs; });
    s.every(1.0, 0, context, [&] { ++runs; });
    delete context;
    s.advance(5);
    EXPECT_EQ(runs, 0);
}

TEST(VirtualScheduler, WallClockFollowsVirtualTime)
{
    VirtualScheduler s;
    const QDateTime start = s.wallNow();
    s.advance(90);
    EXPECT_EQ(start.secsTo(s.wallNow()), 90);
    const QDateTime set(QDate(2030, 2, 3), QTime(4, 5), Qt::UTC);
    s.setWallNow(set);
    s.advance(1);
    EXPECT_EQ(s.wallNow(), set.addSecs(1));
}

TEST(VirtualScheduler, InstalledAsShared)
{
    {
        VirtualScheduler::Installed v;
        EXPECT_EQ(&Scheduler::shared(), &v);
    }
    EXPECT_NE(dynamic_cast<QtScheduler*>(&Scheduler::shared()), nullptr);
}

// The real scheduler on the real event loop: repeating work runs tick after tick, never before
// its due time, stops at once when cancelled from inside the work, and leaves no timer behind.
TEST(QtScheduler, RepeatingWorkRunsUntilCancelledAndLeavesNoTimer)
{
    QtScheduler s;
    // Its timers belong to the event dispatcher.
    QObject* home = QAbstractEventDispatcher::instance();
    const QList<QTimer*> timersBefore = home->findChildren<QTimer*>();
    for (const double tolerance : {0.0, 0.002}) {
        SCOPED_TRACE(tolerance);
        std::vector<double> at;
        ScheduledWork work;
        const double t0 = s.continuousNow();
        work = s.every(0.002, tolerance, [&] {
            at.push_back(s.continuousNow());
            if (at.size() == 3)
                work.cancel();
        });
        bool later = false;
        // Due well after a fourth tick would have run.
        s.after(0.05, [&] { later = true; });
        while (!later)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(at.size(), 3u);
        EXPECT_GE(at[0], t0 + 0.002 - 1e-6);
        EXPECT_GE(at[1], at[0] + 0.002 - 1e-6);
        EXPECT_GE(at[2], at[1] + 0.002 - 1e-6);
        EXPECT_FALSE(work.isActive());
        for (QTimer* timer : home->findChildren<QTimer*>())
            EXPECT_TRUE(timersBefore.contains(timer));
    }
}

// The toolkit hands the shared thread pool the parts of some work the main thread waits for
// (a large picture scaled smoothly as it is drawn): with every worker of the scheduler busy on
// long reads, such a picture is still scaled at once, not after them.
TEST(QtScheduler, APictureScaledOnTheMainThreadWaitsForNoBackgroundWork)
{
    QtScheduler s;
    const int workers = QThreadPool::globalInstance()->maxThreadCount();
    QSemaphore gate;
    std::atomic<int> started{0};
    std::atomic<bool> gaveUp{false};
    for (int i = 0; i < workers; ++i)
        s.background([&] {
            ++started;
            if (!gate.tryAcquire(1, 20000))
                gaveUp = true;
        }, {});
    QDeadlineTimer deadline(10000);
    while (started < workers && !deadline.hasExpired())
        QThread::msleep(1);
    ASSERT_EQ(started, workers);

    QImage picture(1600, 1600, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    const QImage scaled = picture.scaled(700, 700, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_FALSE(gaveUp);   // scaled while the long work still ran
    EXPECT_EQ(scaled.size(), QSize(700, 700));
    gate.release(workers);
    Scheduler::waitForBackgroundWork();
}
