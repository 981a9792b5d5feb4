// The statistics cache and the two rate-limit sources, read again only when their times change.

#include "ClaudeFixture.h"

#include <gtest/gtest.h>

using namespace tindral;
using namespace tindral::test;

namespace {
// Passed to the scans as the current time, so no result depends on the day the tests run.
const QDateTime kNow(QDate(2026, 3, 11), QTime(14, 30), QTimeZone::utc());
}

TEST(ClaudeStatsCache, DaysAndTheirCounts)
{
    const auto history = claudelog::readStatsCache(R"({
        "dailyActivity": [{"date": "2026-03-01", "messageCount": 12, "toolCallCount": 30, "sessionCount": 2},
                          {"date": "2026-03-02", "messageCount": "many"}],
        "dailyModelTokens": [{"date": "2026-03-01", "tokensByModel": {"claude-a": 100, "claude-b": 50}},
                             {"date": "2026-03-02", "tokensByModel": {"claude-a": 1.5}},
                             {"date": "2026-03-03", "tokensByModel": {"claude-a": 7}}]})");
    const auto day = history.value("2026-03-01");
    EXPECT_EQ(day.messages, 12);
    EXPECT_EQ(day.toolCalls, 30);
    EXPECT_EQ(day.sessions, 2);
    // The tokens of a day are the sum over its models, 100 + 50.
    EXPECT_EQ(day.tokens, 150);
    // A count that is not whole, 1.5 here, reads as 0 and is not rounded; the text "many" likewise
    // gives 0 messages.
    EXPECT_EQ(history.value("2026-03-02").tokens, 0);
    EXPECT_EQ(history.value("2026-03-02").messages, 0);
    // This day appears in the token list alone and still gets an entry: the two lists are joined
    // by date, and neither has to contain the other's days.
    EXPECT_EQ(history.value("2026-03-03").tokens, 7);
    EXPECT_EQ(history.value("2026-03-03").messages, 0);
    // One element that is not an object voids the whole list.
    const auto voided = claudelog::readStatsCache(R"({"dailyActivity": [{"date": "2026-03-01", "messageCount": 3}, 5]})");
    EXPECT_TRUE(voided.isEmpty());
}

TEST(ClaudeStatsCache, ReadAgainWhenItsTimeChangesEitherWay)
{
    ClaudeTree tree;
    const QString cache = tree.folder() + "/stats-cache.json";
    // The same mtime is given again for the second content, so the time is the one thing that
    // could tell the scanner to read, and it does not change.
    tree.writeFile(cache, R"({"dailyActivity": [{"date": "2026-03-01", "messageCount": 1}]})", 1'700'000'500);
    ClaudeLogScanner scanner;
    scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    EXPECT_EQ(scanner.history().value("2026-03-01").messages, 1);
    // Same time: not read, whatever the content.
    tree.writeFile(cache, R"({"dailyActivity": [{"date": "2026-03-01", "messageCount": 2}]})", 1'700'000'500);
    scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    EXPECT_EQ(scanner.history().value("2026-03-01").messages, 1);
    // An older time is a change too.
    tree.writeFile(cache, R"({"dailyActivity": [{"date": "2026-03-01", "messageCount": 3}]})", 1'600'000'000);
    scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    EXPECT_EQ(scanner.history().value("2026-03-01").messages, 3);
    // Invalid JSON empties it, and the scan builds anew.
    tree.writeFile(cache, "{", 1'600'000'001);
    const auto snapshot = scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    EXPECT_TRUE(scanner.history().isEmpty());
    // The tree has no session logs, so once the history is gone the snapshot has nothing to show,
    // yet it is still returned.
    EXPECT_TRUE(snapshot->isEmpty);
}

// The limits file says 10 percent wherever it gives a window and the settings file says 20, so the
// percentage tells which source was taken; isLive is true for the limits file. The later of the
// times written inside the files wins, and a tie or two missing times go to the limits file.
TEST(ClaudeLimits, WhichSourceWins)
{
    struct Case {
        const char* name;
        QByteArray limitsFile;
        QByteArray settingsFile;
        bool live;
        double sessionPercent;
    };
    const QByteArray file1700 = R"({"updated_at": 1700000000, "rate_limits": {"five_hour": {"used_percentage": 10}}})";
    const QByteArray fileNoTime = R"({"rate_limits": {"five_hour": {"used_percentage": 10}}})";
    // Milliseconds here, seconds in the limits file: 1700000100000 ms is 100 s after 1700000000 s.
    // Comparing the raw numbers would make the settings file win the same-instant case too.
    const QByteArray settingsLater = R"({"oauthAccount": {"emailAddress": "x"}, "cachedUsageUtilization": {"fetchedAtMs": 1700000100000, "utilization": {"five_hour": {"utilization": 20}}}})";
    const QByteArray settingsSame = R"({"cachedUsageUtilization": {"fetchedAtMs": 1700000000000, "utilization": {"five_hour": {"utilization": 20}}}})";
    const QByteArray settingsNoTime = R"({"cachedUsageUtilization": {"utilization": {"five_hour": {"utilization": 20}}}})";
    const Case cases[] = {
        {"settings 100 s later", file1700, settingsLater, false, 20},
        {"same instant", file1700, settingsSame, true, 10},
        {"neither timed", fileNoTime, settingsNoTime, true, 10},
        {"file without time", fileNoTime, settingsLater, false, 20},
        {"file gives no window", R"({"rate_limits": {"five_hour": {}}})", settingsNoTime, false, 20},
    };
    // A new tree and scanner for each case, since a scanner keeps the times it has seen and would
    // carry them into the next case.
    for (const Case& c : cases) {
        ClaudeTree tree;
        tree.writeFile(tree.folder() + "/duviv/limits.json", c.limitsFile, 1'700'000'000);
        // The settings file is one second newer on disk in all five cases, yet the limits file
        // wins two of them: file times do not choose the source.
        tree.writeFile(tree.settingsFile(), c.settingsFile, 1'700'000'001);
        ClaudeLogScanner scanner;
        const auto snapshot = scanner.scan(tree.folder(), tree.settingsFile(), kNow);
        ASSERT_TRUE(snapshot && snapshot->limits) << c.name;
        EXPECT_EQ(snapshot->limits->isLive, c.live) << c.name;
        // value(0) gives a default window for an empty list, so a missing window fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(snapshot->limits->windows.value(0).percent, c.sessionPercent) << c.name;
    }
}

TEST(ClaudeLimits, TheSettingsFileListAndNamedObjects)
{
    // The list is used first and the named objects fill the kinds it left open. The first session
    // entry, 40, beats the second, 99, and five_hour, 77. The unknown kind monthly is dropped, and
    // weekly_all has no numeric percentage, so seven_day supplies the weekly 12.
    const auto limits = claudelog::readCachedUsage(R"({"cachedUsageUtilization": {"utilization": {
        "limits": [{"kind": "weekly_opus", "percent": 3},
                   {"kind": "session", "percent": 40, "resets_at": 1735000000},
                   {"kind": "session", "percent": 99},
                   {"kind": "monthly", "percent": 1},
                   {"kind": "weekly_all", "percent": "x"}],
        "five_hour": {"utilization": 77},
        "seven_day": {"utilization": 12, "resets_at": 1735000000000},
        "seven_day_sonnet": {"utilization": 1e300}}}})");
    ASSERT_TRUE(limits);
    EXPECT_FALSE(limits->isLive);
    ASSERT_EQ(limits->windows.size(), 4);
    using K = ClaudeLimitWindow::Kind;
    // The windows come out as session, weekly, Opus, Sonnet, although the list starts with
    // weekly_opus.
    EXPECT_EQ(limits->windows[0].kind, K::session);
    EXPECT_EQ(limits->windows[0].percent, 40);
    EXPECT_EQ(limits->windows[1].kind, K::weekly);
    EXPECT_EQ(limits->windows[1].percent, 12);
    EXPECT_EQ(limits->windows[2].kind, K::weeklyOpus);
    EXPECT_EQ(limits->windows[3].kind, K::weeklySonnet);
    // A huge percentage is passed on as it is; this step does not limit it to 100.
    EXPECT_EQ(limits->windows[3].percent, 1e300);
    // Seconds and milliseconds give the same date; exactly 1e12 still counts as seconds.
    EXPECT_EQ(limits->windows[0].resetsAt, limits->windows[1].resetsAt);
    // Read as seconds, 1e12 becomes 1e15 milliseconds; anything above it, such as 1e12 + 1000, is
    // taken as milliseconds already.
    EXPECT_EQ(claudelog::parseLimitDate(QJsonValue(1e12))->toMSecsSinceEpoch(), qint64(1e15));
    EXPECT_EQ(claudelog::parseLimitDate(QJsonValue(1e12 + 1000))->toMSecsSinceEpoch(), qint64(1e12 + 1000));
}

TEST(ClaudeLimits, ReadAgainOnlyWhenTheLatestTimeChanges)
{
    ClaudeTree tree;
    const QString file = tree.folder() + "/duviv/limits.json";
    tree.writeFile(file, R"({"rate_limits": {"five_hour": {"used_percentage": 10}}})", 1'700'000'000);
    ClaudeLogScanner scanner;
    auto s = scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    EXPECT_EQ(s->limits->windows[0].percent, 10);
    // New content under the old time: the scan goes by the time and keeps 10.
    tree.writeFile(file, R"({"rate_limits": {"five_hour": {"used_percentage": 20}}})", 1'700'000'000);
    s = scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    EXPECT_EQ(s->limits->windows[0].percent, 10);
    // An older time counts as a change too, as when a saved copy is put back, so 30 is read.
    tree.writeFile(file, R"({"rate_limits": {"five_hour": {"used_percentage": 30}}})", 1'699'000'000);
    s = scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    EXPECT_EQ(s->limits->windows[0].percent, 30);
    // No settings file was written in this test, so without the limits file there is no source
    // left and the old figures must not linger.
    QFile::remove(file);
    s = scanner.scan(tree.folder(), tree.settingsFile(), kNow);
    EXPECT_FALSE(s->limits);
}
