/*
 * Checks the short text for a count against a table, from zero to both ends of the 64-bit range,
 * while the Qt default locale and the C locale are set to German.
 */
#include "platform/CompactCount.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <limits>

namespace tindral {

// The same text in every locale: a German locale (decimal comma) changes nothing.
TEST(CompactCount, TableUnderAGermanLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* previousC = std::setlocale(LC_ALL, nullptr);
    // Copied, because a later setlocale may overwrite the string the pointer refers to.
    const std::string savedC = previousC ? previousC : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case {
        qint64 n;
        const char* text;
    };
    // Unit and decimals are chosen before rounding: 9'999 is 9.999K, still below 10, so it keeps
    // its decimal and reads 10.0K, while 10'000 has none.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1'000, "1.0K"},
        {1'250, "1.2K"},   // an exact tie goes to the even digit
        {1'350, "1.4K"},
        {1'500, "1.5K"},
        {9'999, "10.0K"},
        {10'000, "10K"},
        {45'500, "46K"},
        {999'999, "1000K"},
        {1'000'000, "1.0M"},
        {3'400'000, "3.4M"},
        {123'456'789, "123M"},
        {99'960'000, "100.0M"}, // below 100 before rounding
        {2'500'000'000, "2.5B"},
        {250'000'000'000, "250B"},
        {-1'250, "-1.2K"},
        {std::numeric_limits<qint64>::max(), "9223372037B"},
        {std::numeric_limits<qint64>::min(), "-9223372037B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatCompactCount(c.n).toStdString(), c.text) << c.n;
    std::setlocale(LC_ALL, savedC.c_str());
    QLocale::setDefault(before);
}

} // namespace tindral
