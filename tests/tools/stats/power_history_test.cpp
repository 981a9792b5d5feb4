// The power history on the virtual clock: crediting, the summaries, its file and the quit save.
#include "TestSupport.h"
#include "tools/stats/PowerHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>

namespace tindral::test {
namespace {

// Gives each test its own directory, a settable power reading and a known starting hour. The
// elapsed time between samples is taken from the wall clock, while the periodic sampling runs on
// the virtual clock, so a test can move one without the other.
class PowerHistoryTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Hours and file timestamps are compared literally, so the machine's own zone must not
        // matter; tzset() makes the C library pick up the changed variable.
        qputenv("TZ", "UTC");
        tzset();
        // Ten past nine, so the first interval falls well inside the 9:00 hour.
        clock.setWallNow(QDateTime(QDate(2026, 3, 14), QTime(9, 10), Qt::UTC));
    }
    // The Power directory does not exist at first: tests that plant a file create it, and the
    // others rely on save() to do so.
    QString file() const { return dir.filePath(QStringLiteral("Power/history.json")); }
    std::unique_ptr<PowerHistory> make()
    {
        // The reader looks at `watts` on each call, so a test can change the reading between
        // samples; it holds `this`, so the history must not outlive the fixture.
        return std::make_unique<PowerHistory>(file(), [this] { return watts; });
    }
    // Moves both clocks.
    void pass(double seconds)
    {
        // The wall clock goes first: a sample that fires inside advance() must already see the
        // later time, or it would measure no elapsed time.
        clock.setWallNow(clock.wallNow().addMSecs(qint64(seconds * 1000)));
        clock.advance(seconds);
    }
    // The second value is energy in watt-seconds, not power: 10 W held for 60 s is 600.
    static PowerHour hour(const QDateTime& start, double ws, double s) { return {start, ws, s}; }

    QTemporaryDir dir;
    // Empty stands for a machine that gives no reading, as on mains.
    std::optional<double> watts = 10.0;
};

TEST_F(PowerHistoryTest, CreditingTable)
{
    auto h = make();
    // A first sample has no earlier one to measure from, so there is no interval to credit yet.
    h->sample();   // only sets the reading
    EXPECT_EQ(h->currentWatts(), 10.0);
    EXPECT_TRUE(h->hours().isEmpty());

    // Same hour: 60 s and 600 J added to the one entry.
    clock.setWallNow(clock.wallNow().addSecs(60));
    h->sample();
    ASSERT_EQ(h->hours().size(), 1);
    // 9:10 to 9:11 at 10 W gives 600 watt-seconds over 60 s, filed under the start of the hour.
    EXPECT_EQ(h->hours().last(), hour(QDateTime(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC), 600, 60));
    // A new hour: the whole elapsed time goes to it.
    clock.setWallNow(QDateTime(QDate(2026, 3, 14), QTime(10, 0, 30), Qt::UTC));
    h->sample();
    ASSERT_EQ(h->hours().size(), 2);
    // 9:11 to 10:00:30 is 2970 s, cut to 120 s, and 10 W over that is 1200 watt-seconds. All of it
    // goes to the hour of the later sample, though only 30 s of the interval lie in it.
    EXPECT_EQ(h->hours().last(), hour(QDateTime(QDate(2026, 3, 14), QTime(10, 0), Qt::UTC), 1200, 120));   // capped at 120 s
    // A long gap credits at most 120 s.
    clock.setWallNow(clock.wallNow().addSecs(3000));
    h->sample();
    // 3000 s later it is 10:50:30, still the same hour, so another capped 120 s joins the first
    // 120 s.
    EXPECT_EQ(h->hours().last().seconds, 240);
    // A clock set back records nothing.
    clock.setWallNow(clock.wallNow().addSecs(-600));
    h->sample();
    EXPECT_EQ(h->hours().last().seconds, 240);
    // On mains: no reading, nothing recorded.
    watts.reset();
    clock.setWallNow(clock.wallNow().addSecs(60));
    h->sample();
    EXPECT_FALSE(h->currentWatts());
    EXPECT_EQ(h->hours().last().seconds, 240);
}

TEST_F(PowerHistoryTest, TheHundredNinetyThirdHourDropsTheOldest)
{
    auto h = make();
    h->sample();
    const QDateTime first = QDateTime(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC);
    // Each step lands in a new hour and makes one entry; the sample at 9:10 made none, so the
    // entries run from 10:00 on.
    for (int i = 0; i < 193; ++i) {
        clock.setWallNow(clock.wallNow().addSecs(3600));
        h->sample();
    }
    ASSERT_EQ(h->hours().size(), 192);
    // 193 entries against a limit of 192 drop the one for 10:00, which leaves 11:00, two hours
    // after `first`, as the oldest.
    EXPECT_EQ(h->hours().first().start, first.addSecs(2 * 3600));
    EXPECT_EQ(h->hours().last().start, first.addSecs(193 * 3600));
}

TEST_F(PowerHistoryTest, AverageChangeAndPeak)
{
    auto h = make();
    const QDateTime day = QDateTime(QDate(2026, 3, 14), QTime(0, 0), Qt::UTC);
    // Writes the given hours to the file and loads them into a fresh history that replaces `h`, so
    // no case inherits hours from the one before. An ASSERT in here leaves only the lambda, not
    // the test.
    const auto fill = [&](const QList<PowerHour>& hours) {
        QDir().mkpath(dir.filePath(QStringLiteral("Power")));
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(PowerHistory::encode(hours));
        // Closed before start() reads the file, so that buffered bytes have reached it.
        f.close();
        h = make();
        h->start();
    };
    // 59 s under a minimum of 60: none.
    fill({hour(day.addSecs(3600), 590, 59)});
    EXPECT_FALSE(h->averageWatts(day, day.addDays(1), 60));
    fill({hour(day.addSecs(3600), 600, 60), hour(day.addSecs(7200), 1800, 60)});
    // Weighted by time: 2400 watt-seconds over 120 s is 20 W.
    EXPECT_EQ(h->averageWatts(day, day.addDays(1), 60), 20.0);
    // The range includes its start, so the 2:00 hour counts alone: 1800 over 60 s is 30 W.
    EXPECT_EQ(h->averageWatts(day.addSecs(7200), day.addDays(1), 60), 30.0);

    // Today against yesterday at the same time.
    clock.setWallNow(day.addSecs(9 * 3600 + 600));
    fill({hour(day.addSecs(-24 * 3600 + 3600), 8 * 1800, 1800), hour(day.addSecs(3600), 10 * 1800, 1800)});
    ASSERT_TRUE(h->changeVersusYesterday(clock.wallNow()));
    // Both days have exactly 30 minutes: 10 W today against 8 W yesterday is (10 - 8) / 8 = 0.25.
    EXPECT_DOUBLE_EQ(*h->changeVersusYesterday(clock.wallNow()), 0.25);
    fill({hour(day.addSecs(-24 * 3600 + 3600), 8 * 1799, 1799), hour(day.addSecs(3600), 10 * 1800, 1800)});
    EXPECT_FALSE(h->changeVersusYesterday(clock.wallNow()));   // yesterday under 30 minutes
    fill({hour(day.addSecs(-24 * 3600 + 3600), 8 * 1800, 1800), hour(day.addSecs(3600), 10 * 1700, 1700)});
    EXPECT_FALSE(h->changeVersusYesterday(clock.wallNow()));   // today under 30 minutes
    fill({hour(day.addSecs(-24 * 3600 + 3600), 0, 1800), hour(day.addSecs(3600), 10 * 1800, 1800)});
    // With a zero average to compare against, the ratio would divide by zero, so there is no
    // result.
    EXPECT_FALSE(h->changeVersusYesterday(clock.wallNow()));   // yesterday drew nothing

    // Peak: equal averages at 9 and 14 give 9; 23:00 and 00:00 form the window 23.
    fill({hour(day.addSecs(9 * 3600), 5 * 600, 600), hour(day.addSecs(14 * 3600), 5 * 600, 600)});
    EXPECT_EQ(h->peakWindowStart(clock.wallNow()), 8);   // 8–10 holds hour 9 alone: the earliest window
    fill({hour(day.addSecs(-3600), 20 * 300, 300), hour(day, 20 * 300, 300), hour(day.addSecs(14 * 3600), 5 * 600, 600)});
    // A window spans two hours, wraps at midnight and needs 600 s of data. The windows from 22 and
    // from 0 hold only 300 s each, so 23, which joins both hours, is the one that qualifies at 20
    // W.
    EXPECT_EQ(h->peakWindowStart(clock.wallNow()), 23);
    fill({hour(day.addSecs(3600), 5 * 599, 599)});
    // One second short of the 600 s a window needs.
    EXPECT_FALSE(h->peakWindowStart(clock.wallNow()));
    // Hours older than seven days do not count.
    fill({hour(day.addSecs(-8 * 24 * 3600), 5 * 6000, 6000)});
    EXPECT_FALSE(h->peakWindowStart(clock.wallNow()));
}

TEST_F(PowerHistoryTest, ShuffledFileKeepsTheNewestHundredNinetyTwo)
{
    QList<PowerHour> hours;
    const QDateTime base(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < 300; ++i)
        hours.append(hour(base.addSecs(qint64(i) * 3600), i, 60));
    // The seed differs on each run, but the result must not depend on the order in the file.
    std::shuffle(hours.begin(), hours.end(), *QRandomGenerator::global());
    QDir().mkpath(dir.filePath(QStringLiteral("Power")));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(PowerHistory::encode(hours));
    f.close();
    auto h = make();
    h->start();
    ASSERT_EQ(h->hours().size(), 192);
    // 300 hours less the 192 kept leaves hour 108 as the oldest.
    EXPECT_EQ(h->hours().first().start, base.addSecs(108 * 3600));
    EXPECT_TRUE(std::is_sorted(h->hours().cbegin(), h->hours().cend(),
                               [](const PowerHour& a, const PowerHour& b) { return a.start < b.start; }));
}

TEST_F(PowerHistoryTest, ABadFileIsSetAsideByteForByte)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Decoding is all or nothing: the first case has a sound entry beside the broken one, and
    // still the whole file is refused. Timestamps must be in whole seconds and end in Z.
    const QList<Case> cases{
        {"one entry without seconds", R"([{"start":"2026-03-14T09:00:00Z","wattSeconds":600,"seconds":60},)"
                                      R"({"start":"2026-03-14T10:00:00Z","wattSeconds":600}])"},
        {"a fraction of a second", R"([{"start":"2026-03-14T09:00:00.000Z","wattSeconds":600,"seconds":60}])"},
        {"a local time", R"([{"start":"2026-03-14T09:00:00+01:00","wattSeconds":600,"seconds":60}])"},
        {"not an array", R"({"hours":[]})"},
        {"not JSON", "garbage"},
    };
    for (const Case& c : cases) {
        // Clears the copy set aside by the previous case, since exactly one is expected below.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.filePath(QStringLiteral("Power")));
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        auto h = make();
        h->start();
        EXPECT_TRUE(h->hours().isEmpty()) << c.name;
        const QStringList aside = QDir(dir.filePath(QStringLiteral("Power")))
                                      .entryList({QStringLiteral("history.json.corrupt-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << c.name;
        QFile kept(dir.filePath(QStringLiteral("Power/") + aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The refused bytes are kept unchanged, so nothing the user had is lost.
        EXPECT_EQ(kept.readAll(), c.bytes) << c.name;
        // The next save writes the new history beside it, never over it.
        h->sample();
        // Gives the new history a minute to record before it is saved.
        pass(60);
        h->save();
        EXPECT_TRUE(QFile::exists(file())) << c.name;
    }
}

TEST_F(PowerHistoryTest, SavesEveryFiveMinutesAtMostAndAtQuit)
{
    auto h = make();
    h->start();
    EXPECT_TRUE(h->isStarted());
    EXPECT_EQ(h->currentPeriod(), 60);
    // Four periods of 60 s make 240 s, and the fifth reaches the 300 s that trigger a save.
    for (int i = 0; i < 4; ++i)
        pass(60);
    EXPECT_FALSE(QFile::exists(file()));   // under 300 s of recording
    pass(60);
    ASSERT_TRUE(QFile::exists(file()));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(R"("start":"2026-03-14T09:00:00Z")"));
    f.close();

    // A live view: samples at once and every 3 s; an extra leave keeps 0.
    h->addLiveViewer();
    EXPECT_EQ(h->currentPeriod(), 3);
    h->removeLiveViewer();
    // One leave more than there were viewers: the count stops at 0, so the next viewer would still
    // bring the short period.
    h->removeLiveViewer();
    EXPECT_EQ(h->liveViewers(), 0);
    EXPECT_EQ(h->currentPeriod(), 60);

    // Only a minute since the last save, too little for a periodic one, so this minute can reach
    // the file only through the quit handler.
    pass(60);
    const double seconds = h->hours().last().seconds;
    // Raises the signal by name without ending the application; the direct connection runs the
    // handlers before the file is read back.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    const auto saved = [&] {
        QFile g(file());
        g.open(QIODevice::ReadOnly);
        return PowerHistory::decode(g.readAll());
    }();
    ASSERT_TRUE(saved);
    // The figure noted before quitting must be the one in the file.
    EXPECT_EQ(saved->last().seconds, seconds);
}

} // namespace
} // namespace tindral::test
