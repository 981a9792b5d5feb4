#include "TestSupport.h"
#include "platform/ByteCountText.h"

#include <QLocale>

using namespace tindral;
using namespace tindral::bytecounttext;

// Sizes in the decimal file style: the unit that fits, its decimals, and only the units asked for.
TEST(ByteCountText, DecimalFileStyle)
{
    struct Case {
        qint64 bytes;
        Units allowed;
        const char* text;
    };
    const Units large = Unit::gigabytes | Unit::terabytes;
    const QList<Case> cases{
        {0, allUnits, "0 bytes"},
        {1, allUnits, "1 byte"},
        {999, allUnits, "999 bytes"},
        {1000, allUnits, "1 KB"},
        {1499, allUnits, "1 KB"},
        {1500, allUnits, "2 KB"},
        {999'499, allUnits, "999 KB"},
        {999'999, allUnits, "1.0 MB"},   // rounds to a thousand: the next unit
        {12'345'678, allUnits, "12.3 MB"},
        {245'183'000'000, allUnits, "245.18 GB"},
        {999'999'999'999, allUnits, "1.00 TB"},
        {3'500'000'000'000'000, allUnits, "3500.00 TB"},
        {-2'000'000, allUnits, "-2.0 MB"},
        // Only gigabytes and terabytes, as the disk card asks.
        {0, large, "0.00 GB"},
        {420'000'000, large, "0.42 GB"},
        {1'000'000'000, large, "1.00 GB"},
        {1'234'567'890'123, large, "1.23 TB"},
        {500, Units(), "500 bytes"},   // none allowed: all of them
        {5'000'000, Unit::kilobytes, "5000 KB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileText(c.bytes, c.allowed), QLatin1String(c.text)) << c.bytes;
}

TEST(ByteCountText, PointWhateverTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    const QByteArray saved = previous ? QByteArray(previous) : QByteArray("C");
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(fileText(12'345'678), QStringLiteral("12.3 MB"));
    EXPECT_EQ(fileText(1'234'567'890), QStringLiteral("1.23 GB"));
    setlocale(LC_NUMERIC, saved.constData());
    QLocale::setDefault(before);
}
