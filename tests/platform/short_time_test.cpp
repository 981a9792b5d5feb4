#include "platform/DateTemplates.h"

#include <gtest/gtest.h>

using namespace tindral;

// A short time has hours and minutes in the locale's own form and never seconds, also in
// the C locale, whose short form carries them.
TEST(ShortTime, HoursAndMinutesInTheLocalesForm)
{
    const QTime t(15, 20, 12);
    const struct {
        QLocale locale;
        const char* shown;
    } cases[] = {
        {QLocale::c(), "15:20"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "3:20 PM"},
        {QLocale(QLocale::German, QLocale::Germany), "15:20"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "15.20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(datetemplates::shortTime(t, c.locale), QString::fromUtf8(c.shown)) << c.locale.name().toStdString();
}
