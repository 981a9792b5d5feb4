/*
 * Checks the date windows, bucket lists, bucket keys and number parsing that analytics reports are
 * built from. A range and a moment make a window; the window yields its buckets and translates
 * timestamps into the same kind of key. Days and hours are counted in a zone shared by the whole
 * process, so the fixture sets it first and puts it back after each test. The number tests need no
 * zone and cover JSON values, whole numbers and the stored names of providers and ranges.
 */
#include "tools/analytics/AnalyticsModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tindral;

namespace {

// Windows and keys in a zone of the test's choosing, restored afterwards.
class AnalyticsModelTest : public ::testing::Test {
protected:
    void useZone(const char* id) { analytics::setZone(QTimeZone(QByteArray(id))); }
    // The zone is process-wide, so without this a test would pass its city on to the next one.
    void TearDown() override { analytics::setZone(QTimeZone::systemTimeZone()); }
    static QDateTime local(int y, int mo, int d, int h, int mi, int s = 0)
    {
        // Reads the zone at the time of the call, so useZone has to come first.
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), analytics::zone());
    }
    static QString day(const QDateTime& t) { return analytics::dayKey(t); }
};

TEST_F(AnalyticsModelTest, WindowsOfWednesdayFifteenthJanuary)
{
    useZone("Europe/London");
    const QDateTime now = local(2025, 1, 15, 10, 30);
    struct Case {
        AnalyticsRange range;
        const char *start, *end, *prevStart, *prevEnd;
    };
    // Both ends are inclusive and today is the last day: 9 to 15 January is 7 days, 19 December to
    // 15 January 28, and 18 October to 15 January 90. The previous window has the same length and
    // ends the day before the start. The quarter also spans the end of British summer time.
    const Case cases[] = {
        {AnalyticsRange::day, "2025-01-15", "2025-01-15", "2025-01-14", "2025-01-14"},
        {AnalyticsRange::week, "2025-01-09", "2025-01-15", "2025-01-02", "2025-01-08"},
        {AnalyticsRange::month, "2024-12-19", "2025-01-15", "2024-11-21", "2024-12-18"},
        {AnalyticsRange::quarter, "2024-10-18", "2025-01-15", "2024-07-20", "2024-10-17"},
    };
    for (const Case& c : cases) {
        const AnalyticsWindow w = AnalyticsWindow::make(c.range, now);
        SCOPED_TRACE(analytics::rawValue(c.range).toStdString());
        EXPECT_EQ(day(w.start), QLatin1String(c.start));
        EXPECT_EQ(day(w.end), QLatin1String(c.end));
        EXPECT_EQ(day(w.prevStart), QLatin1String(c.prevStart));
        EXPECT_EQ(day(w.prevEnd), QLatin1String(c.prevEnd));
        // Whole days: every bound is a local midnight.
        for (const QDateTime& t : {w.start, w.end, w.prevStart, w.prevEnd})
            EXPECT_EQ(t.toTimeZone(analytics::zone()).time(), QTime(0, 0));
        // The day window starts and ends on the same midnight, so its bucket count cannot come
        // from the distance between the two; it is a fixed number per range.
        EXPECT_EQ(w.makeBuckets().size(), analytics::bucketCount(c.range));
    }
}

TEST_F(AnalyticsModelTest, DayWindowJustAfterMidnightAndLateInTheDay)
{
    useZone("Europe/London");
    // Thirty seconds past midnight and one minute before it must both give the 15th, without
    // slipping to a neighbouring day.
    for (const QDateTime& now : {local(2025, 1, 15, 0, 0, 30), local(2025, 1, 15, 23, 59)}) {
        const AnalyticsWindow w = AnalyticsWindow::make(AnalyticsRange::day, now);
        EXPECT_EQ(w.start, local(2025, 1, 15, 0, 0));
        EXPECT_EQ(w.end, w.start);
    }
}

TEST_F(AnalyticsModelTest, HourBucketsAfterNowAreFuture)
{
    useZone("Europe/London");
    const QList<AnalyticsPoint> points = AnalyticsWindow::make(AnalyticsRange::day, local(2025, 1, 15, 9, 15)).makeBuckets();
    ASSERT_EQ(points.size(), 24);
    EXPECT_EQ(points[9].key, QStringLiteral("2025-01-15 09"));
    EXPECT_EQ(points[9].label, QStringLiteral("09:00"));
    // At 09:15 the 09:00 bucket has begun and counts as present, though it is not over; 10:00 is
    // the first future one.
    EXPECT_FALSE(points[9].isFuture);
    EXPECT_TRUE(points[10].isFuture);
    EXPECT_TRUE(points[23].isFuture);
    EXPECT_TRUE(points[13].detail.endsWith(QStringLiteral("13:00") + QChar(0x2013) + QStringLiteral("14:00")));
    // Daily buckets run up to today, which has already begun, so a quarter has no future bucket.
    for (const AnalyticsPoint& p : AnalyticsWindow::make(AnalyticsRange::quarter, local(2025, 1, 15, 9, 15)).makeBuckets())
        EXPECT_FALSE(p.isFuture);
}

TEST_F(AnalyticsModelTest, DayWhenTheClocksChangeStillHasTwentyFourHours)
{
    useZone("Europe/Berlin");
    // 30 March 2025: 02:00 does not exist; 26 October 2025: 02:00 comes twice.
    const QList<AnalyticsPoint> spring = AnalyticsWindow::make(AnalyticsRange::day, local(2025, 3, 30, 12, 0)).makeBuckets();
    ASSERT_EQ(spring.size(), 24);
    EXPECT_EQ(spring[1].label, QStringLiteral("01:00"));
    // Buckets step by elapsed hours, so from index 2 on the label is one ahead of the index. The
    // day has just 23 hours, and the 24th bucket lands on midnight of the 31st.
    EXPECT_EQ(spring[2].label, QStringLiteral("03:00"));
    EXPECT_EQ(spring[23].key, QStringLiteral("2025-03-31 00"));

    const QList<AnalyticsPoint> autumn = AnalyticsWindow::make(AnalyticsRange::day, local(2025, 10, 26, 12, 0)).makeBuckets();
    ASSERT_EQ(autumn.size(), 24);
    EXPECT_EQ(autumn[2].key, QStringLiteral("2025-10-26 02"));
    // Both passes through 02:00 share one key, since the key holds no offset. From here on the
    // hour is one behind the index, so index 23 is 22:00.
    EXPECT_EQ(autumn[3].key, QStringLiteral("2025-10-26 02"));
    EXPECT_EQ(autumn[23].key, QStringLiteral("2025-10-26 22"));
    // Week windows count calendar days, not 24-hour steps.
    const AnalyticsWindow week = AnalyticsWindow::make(AnalyticsRange::week, local(2025, 3, 31, 8, 0));
    // Six steps of 24 hours back from midnight on 31 March would land on 24 March at 23:00,
    // because the 30th is an hour short.
    EXPECT_EQ(day(week.start), QStringLiteral("2025-03-25"));
    EXPECT_EQ(week.start.toTimeZone(analytics::zone()).time(), QTime(0, 0));
}

TEST_F(AnalyticsModelTest, BucketKeys)
{
    useZone("Europe/Paris");   // UTC+1 in January
    const AnalyticsWindow day = AnalyticsWindow::make(AnalyticsRange::day, local(2025, 1, 15, 23, 0));
    const AnalyticsWindow week = AnalyticsWindow::make(AnalyticsRange::week, local(2025, 1, 15, 23, 0));
    struct Case {
        const AnalyticsWindow* window;
        const char* text;
        // A plain text is already local time and is cut to the key without conversion. Otherwise
        // the offset is applied: 13:00 at −08:00 is 21:00 UTC and 22:00 in Paris, and 23:30 UTC
        // belongs to the next Paris day.
        bool plain;
        const char* key;
    };
    const Case cases[] = {
        {&day, "2025-01-15T13:00:00", true, "2025-01-15 13"},
        {&week, "2025-01-15T13:00:00", true, "2025-01-15"},
        {&day, "2025-01-15T13:00:00-08:00", false, "2025-01-15 22"},
        {&day, "2025-01-15T13:00:00.250-08:00", false, "2025-01-15 22"},
        {&day, "2025-01-15T21:30:00Z", false, "2025-01-15 22"},
        {&week, "2025-01-15T23:30:00Z", false, "2025-01-16"},
        // Without a zone designator a text names no instant: its first ten characters.
        {&day, "2025-01-15T13:00:00", false, "2025-01-15"},
        {&day, "not a date at all", false, "not a date"},
        {&day, "2025", true, "2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.window->bucketKey(QLatin1String(c.text), c.plain), QLatin1String(c.key));
    }
}

TEST(AnalyticsNumbers, DoubleValueOfJson)
{
    struct Case {
        QJsonValue value;
        double expected;
    };
    // A string counts as a number when the whole of it parses, so a blank at either end gives 0.
    // NaN, infinity and the overflowing 1e999 also give 0, which keeps non-finite values out of
    // later sums.
    const Case cases[] = {
        {QJsonValue(QJsonValue::Undefined), 0},
        {QJsonValue(7), 7},
        {QJsonValue(0.5), 0.5},
        {QJsonValue(true), 1},
        {QJsonValue(false), 0},
        {QJsonValue(QStringLiteral("12")), 12},
        {QJsonValue(QStringLiteral("1e3")), 1000},
        {QJsonValue(QStringLiteral("-2.5")), -2.5},
        {QJsonValue(QStringLiteral("12 ")), 0},
        {QJsonValue(QStringLiteral(" 12")), 0},
        {QJsonValue(QStringLiteral("abc")), 0},
        {QJsonValue(QStringLiteral("")), 0},
        {QJsonValue(QStringLiteral("nan")), 0},
        {QJsonValue(QStringLiteral("inf")), 0},
        {QJsonValue(QStringLiteral("1e999")), 0},
        {QJsonValue(QJsonArray{1}), 0},
        {QJsonValue(QJsonObject{{QStringLiteral("a"), 1}}), 0},
        {QJsonValue(QJsonValue::Null), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toVariant().toString().toStdString());
        EXPECT_EQ(analytics::doubleValue(c.value), c.expected);
    }
}

TEST(AnalyticsNumbers, WholeNumbersSaturateAndIgnoreNonFinite)
{
    // Fractions are cut towards zero on both sides. 1e30 exceeds the 64-bit range, where a plain
    // cast would be undefined, so it stops at the limit, while infinity gives 0.
    EXPECT_EQ(analytics::wholeNumber(12.9), 12);
    EXPECT_EQ(analytics::wholeNumber(-12.9), -12);
    EXPECT_EQ(analytics::wholeNumber(std::nan("")), 0);
    EXPECT_EQ(analytics::wholeNumber(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(analytics::wholeNumber(1e30), std::numeric_limits<qint64>::max());
    EXPECT_EQ(analytics::wholeNumber(-1e30), std::numeric_limits<qint64>::min());
}

TEST(AnalyticsNumbers, ReportKeysAndRawValues)
{
    // The key joins the stored names of provider and range, which is why a month appears as 28D.
    EXPECT_EQ(analytics::reportKey(AnalyticsProvider::searchConsole, AnalyticsRange::month), QStringLiteral("searchConsole|28D"));
    EXPECT_EQ(analytics::reportKey(AnalyticsProvider::ga4, AnalyticsRange::week), QStringLiteral("ga4|7D"));
    // Unknown stored text falls back to a default: datafast for the provider, the week for the
    // range.
    EXPECT_EQ(analytics::providerOrDefault(QStringLiteral("nonsense")), AnalyticsProvider::datafast);
    EXPECT_EQ(analytics::rangeOrDefault(QStringLiteral("2W")), AnalyticsRange::week);
    EXPECT_EQ(analytics::rangeOrDefault(QStringLiteral("3M")), AnalyticsRange::quarter);
}

} // namespace
