// The page's short texts and the copied summary, under a German locale.

#include "tools/agentusage/ClaudeFormats.h"

#include <QLocale>
#include <QTimeZone>
#include <cmath>
#include <clocale>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

// Sets both the Qt default locale and the C library's to German, where the decimal sign is a
// comma, so a text made with the locale's rules would differ from the expected "1.2K" or "$99.99".
// Both are process-wide, so TearDown puts back the C locale for later tests.
class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_ALL, "C");
    }
};

const QDateTime kNow(QDate(2026, 3, 11), QTime(14, 30), QTimeZone::utc());

} // namespace

TEST_F(GermanLocale, RatiosAgesAndDurations)
{
    EXPECT_EQ(formatDeltaRatio(0.004), "0%");
    // Halves round up: 12.5 percent becomes 13.
    EXPECT_EQ(formatDeltaRatio(0.125), "13%");
    // Below 10 the ratio stays a percentage even when rounding brings it to 1000%; from 10 on it
    // is written as a multiple.
    EXPECT_EQ(formatDeltaRatio(9.996), "1000%");
    EXPECT_EQ(formatDeltaRatio(10), QStringLiteral("10\u00D7"));
    EXPECT_EQ(formatDeltaRatio(std::nan("")), "0%");
    // The multiple is capped at 1e15, so a huge ratio gives a text of bounded length.
    EXPECT_EQ(formatDeltaRatio(1e300), QStringLiteral("1000000000000000\u00D7"));
    struct Age { qint64 s; const char* text; };
    // Ages round down to the largest whole unit, so 3599 s is 59m, and a time in the future counts
    // as just now.
    for (const Age& a : {Age{-5, "just now"}, Age{59, "just now"}, Age{60, "1m ago"}, Age{3599, "59m ago"},
                         Age{3600, "1h ago"}, Age{86400, "1d ago"}})
        EXPECT_EQ(relativeAgo(kNow.addSecs(-a.s), kNow).toStdString(), a.text) << a.s;
    struct Span { qint64 s; const char* text; };
    // Durations show at least 1m, also for zero or negative spans, and from an hour on two units:
    // 90000 s is 25 hours, so 1d 1h.
    for (const Span& d : {Span{59, "1m"}, Span{0, "1m"}, Span{-30, "1m"}, Span{3600, "1h 0m"}, Span{90000, "1d 1h"},
                          Span{7500, "2h 5m"}})
        EXPECT_EQ(shortDuration(kNow, kNow.addSecs(d.s)).toStdString(), d.text) << d.s;
    EXPECT_EQ(shortDuration(kNow, kNow.addSecs(120), " left"), "2m left");
}

TEST_F(GermanLocale, ElapsedShareOfAWindow)
{
    using K = ClaudeLimitWindow::Kind;
    EXPECT_EQ(elapsedFraction({K::session, 10, kNow.addSecs(5 * 3600)}, kNow), 0.0);
    // A reset further away than the five hours of a session would give a negative share; it is
    // held at 0.
    EXPECT_EQ(elapsedFraction({K::session, 10, kNow.addSecs(6 * 3600)}, kNow), 0.0);
    // One hour left of five means four have passed, 4 / 5 = 0.8.
    EXPECT_DOUBLE_EQ(*elapsedFraction({K::session, 10, kNow.addSecs(3600)}, kNow), 0.8);
    // A window whose reset has come has no share at all, rather than 1.
    EXPECT_FALSE(elapsedFraction({K::session, 10, kNow}, kNow));
    EXPECT_FALSE(elapsedFraction({K::weekly, 10, std::nullopt}, kNow));
}

TEST_F(GermanLocale, SummaryLines)
{
    ClaudeSnapshot s;
    EXPECT_EQ(claudeSummaryText(s, ClaudeRange::day, kNow), "");
    ClaudeRangeStats& day = s.ranges[ClaudeRange::day];
    day.current = {1'250, 999, 3, 2, 7, 1, 99.99, 0};
    EXPECT_EQ(claudeSummaryText(s, ClaudeRange::day, kNow),
              "Claude Code — today\n• 1.2K tokens (999 output)\n• 2 prompts, 3 messages, 7 tool calls\n"
              "• 1 sessions · $99.99 · +0 lines");
    day.current.cost = 99.999;
    // The form is chosen before rounding: 99.999 is below 100, keeps two decimals and prints as
    // 100.00, while 100 itself has none.
    EXPECT_TRUE(claudeSummaryText(s, ClaudeRange::day, kNow).contains("$100.00"));
    day.current.cost = 100;
    EXPECT_TRUE(claudeSummaryText(s, ClaudeRange::day, kNow).contains("· $100 ·"));
    day.current.cost = std::nan("");
    EXPECT_TRUE(claudeSummaryText(s, ClaudeRange::day, kNow).contains("$0.00"));
    day.projects = {{"shop", 5, 0.5}, {"Other", 3, 0.125}, {"api", 1, 0.1}, {"cli", 1, 0.05}};
    s.streak = 3;
    using K = ClaudeLimitWindow::Kind;
    s.limits = ClaudeLimits{true, {{K::session, 42.5, kNow.addSecs(-1)}, {K::weekly, 12.4, std::nullopt},
                                   {K::weeklyOpus, 90, kNow.addSecs(3600)}}, std::nullopt};
    const QStringList lines = claudeSummaryText(s, ClaudeRange::day, kNow).split('\n');
    // Four lines as above, with the session count still on the fourth, then projects, streak and
    // two limits. The session limit is left out because it was reset a second ago.
    ASSERT_EQ(lines.size(), 8);
    // Three projects at most, so cli is missing; the shares come from the third field, 0.125
    // giving 13%.
    EXPECT_EQ(lines[4], "• Top projects: shop 50%, Other 13%, api 10%");
    EXPECT_EQ(lines[5], "• 3-day streak");
    EXPECT_EQ(lines[6], "• Weekly limit: 12% used");
    EXPECT_TRUE(lines[7].startsWith("• Weekly · Opus limit: 90% used (resets ")) << lines[7].toStdString();
    // No figures were stored for the week, so its text is empty despite the streak and limits.
    EXPECT_EQ(claudeSummaryText(s, ClaudeRange::week, kNow), "");
}
