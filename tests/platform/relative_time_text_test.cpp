/*
 * Checks the wording of relative times against a fixed reference moment, and the counters that
 * Haptics keeps. Each offset is added to the reference and worded twice, short with numbers and
 * long with names, so the result doesn't depend on the current time or the machine's locale.
 */
#include "platform/Haptics.h"
#include "platform/RelativeTimeText.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace tindral {

// The largest unit in which the two moments differ, in ICU's words for the locale.
TEST(RelativeTimeText, UnitsAndForms)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // In UTC each day has 86400 seconds, so the day offsets land on 15:00 again with no daylight
    // saving shift.
    const QDateTime ref(QDate(2026, 3, 12), QTime(15, 0), QTimeZone::utc());
    struct Case {
        qint64 seconds;   // the moment's offset from the reference
        QString shortNumeric;
        QString longNamed;
    };
    // Names replace numbers only where the language has one: a day back is "yesterday", but a
    // minute back stays "1 minute ago". The offset of -62 days lands on 9 January, two months and
    // three days earlier, and reads as 2 months.
    const Case cases[] = {
        {-30, "30 sec. ago", "30 seconds ago"},
        {-60, "1 min. ago", "1 minute ago"},
        {-7200, "2 hr. ago", "2 hours ago"},
        {-86400, "1 day ago", "yesterday"},
        {-3 * 86400, "3 days ago", "3 days ago"},
        {-14 * 86400, "2 wk. ago", "2 weeks ago"},
        {-62 * 86400, "2 mo. ago", "2 months ago"},
        {-400 * 86400, "1 yr. ago", "last year"},
        {3600, "in 1 hr.", "in 1 hour"},
        {2 * 86400, "in 2 days", "in 2 days"},
    };
    for (const Case& c : cases) {
        const QDateTime date = ref.addSecs(c.seconds);
        EXPECT_EQ(relativetime::text(date, ref, relativetime::Units::short_, relativetime::Forms::numeric, us).toStdString(),
                  c.shortNumeric.toStdString()) << c.seconds;
        EXPECT_EQ(relativetime::text(date, ref, relativetime::Units::long_, relativetime::Forms::named, us).toStdString(),
                  c.longNamed.toStdString()) << c.seconds;
    }
}

TEST(Haptics, TheLinuxInstanceCountsEachPattern)
{
    Haptics haptics;
    haptics.perform(Haptics::Pattern::generic);
    haptics.perform(Haptics::Pattern::levelChange);
    haptics.perform(Haptics::Pattern::levelChange);
    EXPECT_EQ(haptics.count(Haptics::Pattern::generic), 1);
    EXPECT_EQ(haptics.count(Haptics::Pattern::levelChange), 2);
    // A pattern that was never performed reads as 0.
    EXPECT_EQ(haptics.count(Haptics::Pattern::alignment), 0);
    EXPECT_EQ(haptics.totalCount(), 3);
    EXPECT_EQ(Haptics::patternName(Haptics::Pattern::alignment), QStringLiteral("alignment"));
}

} // namespace tindral
