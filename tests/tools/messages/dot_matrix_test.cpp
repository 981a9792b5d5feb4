#include "tools/messages/DotMatrixBitmap.h"
#include "tools/messages/DotMatrixFrame.h"
#include "tools/messages/MessagesFeature.h"
#include "shell/FeatureRegistry.h"
#include "shell/Fonts.h"

#include "TestSupport.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <set>

using namespace tindral;

// "Hi" in the bundled lettering face at 11 rows.
const char* const hiPattern = ".........\n"
                              "##..##.##\n"
                              "##..##...\n"
                              "##..##.##\n"
                              "######.##\n"
                              "######.##\n"
                              "##..##.##\n"
                              "##..##.##\n"
                              "##..##.##\n"
                              ".........\n"
                              ".........\n";

namespace {

QImage pixels(int w, int h)
{
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void setPremultiplied(QImage& image, int x, int y, int r, int g, int b, int a)
{
    uchar* px = image.scanLine(y) + 4 * x;
    px[0] = uchar(r);
    px[1] = uchar(g);
    px[2] = uchar(b);
    px[3] = uchar(a);
}

QString pattern(const DotMatrixBitmap& b)
{
    QString out;
    for (int y = 0; y < b.rows; ++y) {
        for (int x = 0; x < b.columns; ++x)
            out += b.isLit(y, x) ? QLatin1Char('#') : QLatin1Char('.');
        out += QLatin1Char('\n');
    }
    return out;
}

// A bitmap from rows of '#' and '.'.
DotMatrixBitmap bitmapOf(const QStringList& rows)
{
    DotMatrixBitmap b;
    b.rows = int(rows.size());
    b.columns = int(rows.first().size());
    for (const QString& r : rows)
        for (QChar c : r)
            b.lit.push_back(c == QLatin1Char('#'));
    return b;
}

// Eleven rows, `columns` wide, every dot lit.
DotMatrixBitmap solid(int columns)
{
    return bitmapOf(QStringList(11, QString(columns, QLatin1Char('#'))));
}

std::set<int> litColumns(const DotMatrixFrame& f)
{
    std::set<int> cols;
    for (int i : f.main)
        cols.insert(i % f.columns);
    for (int i : f.dim)
        cols.insert(i % f.columns);
    for (const auto& c : f.coloured)
        cols.insert(c.index % f.columns);
    return cols;
}

std::set<int> litRows(const DotMatrixFrame& f)
{
    std::set<int> rows;
    for (int i : f.main)
        rows.insert(i / f.columns);
    return rows;
}

} // namespace

TEST(DotMatrixScan, ThresholdTintsAndTrimming)
{
    QImage image = pixels(8, 3);
    setPremultiplied(image, 2, 0, 110, 110, 110, 110);     // alpha 110: unlit
    setPremultiplied(image, 3, 1, 111, 111, 111, 111);     // 111: lit, white, no tint
    setPremultiplied(image, 4, 1, 100, 100, 100, 200);     // grey: no tint
    setPremultiplied(image, 5, 2, 200, 20, 100, 200);      // colour: a tint
    setPremultiplied(image, 6, 0, 255, 0, 0, 255);         // pure red: capped at 1
    const DotMatrixBitmap b = DotMatrixBitmap::scan(image);
    EXPECT_EQ(b.rows, 3);
    ASSERT_EQ(b.columns, 4);   // columns 3 to 6
    EXPECT_EQ(pattern(b), QStringLiteral("...#\n##..\n..#.\n"));
    ASSERT_EQ(b.tints.size(), 2);
    const QColor tint = b.tints.value(2 * 4 + 2);
    EXPECT_NEAR(tint.redF(), 1.0, 0.01);                   // 200/200 × 1.1, capped
    EXPECT_NEAR(tint.greenF(), 0.1 * 1.1, 0.01);
    EXPECT_NEAR(tint.blueF(), 0.5 * 1.1, 0.01);
    EXPECT_NEAR(b.tints.value(3).redF(), 1.0, 0.001);
    EXPECT_NEAR(b.tints.value(3).greenF(), 0.0, 0.001);

    const DotMatrixBitmap blank = DotMatrixBitmap::scan(pixels(5, 11));
    EXPECT_EQ(blank.rows, 11);
    EXPECT_EQ(blank.columns, 0);
    EXPECT_TRUE(blank.lit.empty());
    EXPECT_TRUE(blank.tints.isEmpty());
}

TEST(DotMatrixBitmap, CacheIsEmptiedOnTheFirstNewTextPastForty)
{
    DotMatrixBitmap::clearCache();
    for (int i = 0; i < 41; ++i)
        DotMatrixBitmap::make(QStringLiteral("t%1").arg(i), 11);
    EXPECT_EQ(DotMatrixBitmap::cacheSize(), 41);
    const DotMatrixBitmap t3 = DotMatrixBitmap::make(QStringLiteral("t3"), 11);   // cached: untouched
    EXPECT_EQ(DotMatrixBitmap::cacheSize(), 41);
    EXPECT_EQ(DotMatrixBitmap::make(QStringLiteral("t3"), 11), t3);
    // The 42nd distinct text (another row count is another text) empties it first.
    DotMatrixBitmap::make(QStringLiteral("t3"), 9);
    EXPECT_EQ(DotMatrixBitmap::cacheSize(), 1);
    DotMatrixBitmap::clearCache();
    for (int i = 0; i < 40; ++i)
        DotMatrixBitmap::make(QStringLiteral("u%1").arg(i), 11);
    DotMatrixBitmap::make(QStringLiteral("u40"), 11);   // the 41st still joins
    EXPECT_EQ(DotMatrixBitmap::cacheSize(), 41);
}

TEST(DotMatrixBitmap, HiAtElevenRowsMatchesItsPattern)
{
    const DotMatrixBitmap hi = DotMatrixBitmap::make(QStringLiteral("Hi"), 11);
    const QString want = QString::fromLatin1(hiPattern);
    EXPECT_EQ(pattern(hi), want) << pattern(hi).toStdString();
    EXPECT_TRUE(hi.tints.isEmpty());
    // Trailing spaces do not widen it (leading ones only move its pixels by a fraction);
    // blank text has no columns.
    EXPECT_EQ(DotMatrixBitmap::make(QStringLiteral("Hi   "), 11), hi);
    EXPECT_NEAR(DotMatrixBitmap::make(QStringLiteral("  Hi"), 11).columns, hi.columns, 1);
    EXPECT_EQ(DotMatrixBitmap::make(QStringLiteral("   "), 11).columns, 0);
    EXPECT_EQ(DotMatrixBitmap::make(QString(), 11).columns, 0);
}

TEST(DotMatrixBitmap, AnEmojiGivesTintedDots)
{
    const DotMatrixBitmap face = DotMatrixBitmap::make(QStringLiteral("😀"), 11);
    EXPECT_GT(face.columns, 0);
    EXPECT_FALSE(face.tints.isEmpty());
    for (auto it = face.tints.cbegin(); it != face.tints.cend(); ++it)
        EXPECT_TRUE(face.lit[std::size_t(it.key())]);
}

TEST(DotMatrixFrame, StripEntersFromTheRightAtEighteenColumnsASecond)
{
    const DotMatrixBitmap text = solid(5);
    const int C = 40;
    // t = 0: the first text column stands at grid column C, beyond the right edge; what shows
    // is the end of the previous repeat (gap ⌊40/3⌋ = 13, period 18).
    const DotMatrixFrame f0 = computeFrame(text, MessageEffect::scroll, MessageSpeed::normal, C, 11, 0);
    std::set<int> want;
    for (int i = 0; i < C; ++i) {
        const int q = ((i - C) % 18 + 18) % 18;
        if (q < 5)
            want.insert(i);
    }
    EXPECT_EQ(litColumns(f0), want);
    EXPECT_EQ(dotMatrixGap(35), 12);
    EXPECT_EQ(dotMatrixGap(36), 12);
    EXPECT_EQ(dotMatrixGap(40), 13);

    // One second later every lit column has moved 18 columns to the left.
    const DotMatrixFrame f1 = computeFrame(text, MessageEffect::scroll, MessageSpeed::normal, C, 11, 1.0);
    const DotMatrixFrame f1a = computeFrame(text, MessageEffect::scroll, MessageSpeed::normal, C, 11, 1.0 / 18 * 0.9);
    EXPECT_EQ(litColumns(f1a), litColumns(f0));   // whole columns only
    std::set<int> shifted;
    for (int i = 0; i < C; ++i)
        if (((i + 18 - C) % 18 + 18) % 18 < 5)
            shifted.insert(i);
    EXPECT_EQ(litColumns(f1), shifted);
    EXPECT_EQ(dotMatrixColumnsPerSecond(MessageSpeed::slow), 11);
    EXPECT_EQ(dotMatrixColumnsPerSecond(MessageSpeed::fast), 30);

    // Before the start the strip is still whole (no negative strip column).
    const DotMatrixFrame neg = computeFrame(text, MessageEffect::scroll, MessageSpeed::fast, C, 11, -7.3);
    EXPECT_FALSE(neg.main.empty());
    for (int i : neg.main)
        EXPECT_LT(i, C * 11);
}

TEST(DotMatrixFrame, WaveAndBounceShiftRowsWithTheirSigns)
{
    // One lit dot in the middle row of a one-column text.
    QStringList rows(11, QStringLiteral("."));
    rows[5] = QStringLiteral("#");
    const DotMatrixBitmap dot = bitmapOf(rows);
    const int C = 10;   // gap 12, period 13: text column at grid column i where (i + s − 10) mod 13 = 0
    // t chosen so that s = 0: column 10 is off-grid; use t such that s = 1 → grid column 9.
    const double t = 1.5 / 18;
    auto rowOf = [&](MessageEffect e, double at) {
        const DotMatrixFrame f = computeFrame(dot, e, MessageSpeed::normal, C, 11, at);
        EXPECT_EQ(f.main.size(), 1u);
        return f.main.empty() ? -99 : f.main.front() / C;
    };
    EXPECT_EQ(rowOf(MessageEffect::scroll, t), 5);
    // wave: round(1.5 sin(5t − 0.32·9)) moves down when positive.
    const int b = int(std::round(1.5 * std::sin(5 * t - 0.32 * 9)));
    EXPECT_EQ(b, -1);
    EXPECT_EQ(rowOf(MessageEffect::wave, t), 5 + b);
    // bounce lifts the text up by round(|sin 4t| × 2.2).
    const double tb = 0.35 + 0.0001;   // s = 6 → column 4
    const int k = int(std::round(std::abs(std::sin(4 * tb)) * 2.2));
    EXPECT_EQ(k, 2);
    EXPECT_EQ(rowOf(MessageEffect::bounce, tb), 5 - k);
}

TEST(DotMatrixFrame, FewerRowsShowTheMiddleRows)
{
    QStringList rows(11, QStringLiteral("."));
    rows[0] = rows[10] = rows[5] = QStringLiteral("#");
    const DotMatrixBitmap b = bitmapOf(rows);
    // 7 rows: offset (7 − 11) / 2 = −2, text rows 2 to 8 show, row 5 at grid row 3.
    const DotMatrixFrame f = computeFrame(b, MessageEffect::scroll, MessageSpeed::normal, 10, 7, 1.5 / 18);
    EXPECT_EQ(litRows(f), std::set<int>({3}));
    const DotMatrixLayout l = DotMatrixLayout::make(100, 7 * 4 + 3, 4);
    EXPECT_EQ(l.rows, 7);
    EXPECT_EQ(l.rowOffset, -2);
    EXPECT_DOUBLE_EQ(l.marginY, 1.5);
    const DotMatrixLayout tiny = DotMatrixLayout::make(1, 1, 4);
    EXPECT_EQ(tiny.columns, 1);
    EXPECT_EQ(tiny.rows, 1);
}

TEST(DotMatrixFrame, TintsBeatRainbowAndPulseSpansItsRange)
{
    DotMatrixBitmap b = solid(3);
    b.tints.insert(0, QColor(250, 10, 10));
    const double t = 1.5 / 18;   // s = 1
    const DotMatrixFrame rainbow = computeFrame(b, MessageEffect::rainbow, MessageSpeed::normal, 10, 11, t);
    EXPECT_TRUE(rainbow.main.empty());
    ASSERT_FALSE(rainbow.coloured.empty());
    // Grid column 9 holds text column 0: its top dot keeps the emoji's colour.
    bool tintKept = false;
    for (const auto& c : rainbow.coloured)
        if (c.index == 9)
            tintKept = c.color == QColor(250, 10, 10).rgb();
    EXPECT_TRUE(tintKept);

    double lo = 2, hi = -1;
    for (int n = 0; n < 400; ++n) {
        const double at = n * 0.01;
        const DotMatrixFrame f = computeFrame(b, MessageEffect::pulse, MessageSpeed::normal, 40, 11, at);
        lo = std::min(lo, f.mainOpacity);
        hi = std::max(hi, f.mainOpacity);
        for (const auto& c : f.coloured)
            EXPECT_DOUBLE_EQ(c.opacity, f.mainOpacity);
    }
    EXPECT_NEAR(lo, 0.35, 0.01);
    EXPECT_NEAR(hi, 1.0, 0.01);
    EXPECT_GE(lo, 0.35);
    EXPECT_LE(hi, 1.0);
}

// The rainbow's colours and the wave's rows move on with the strip, a step at each whole
// column it scrolls, so a frame between two steps is the one already drawn (nothing is
// painted again for it); at a step the hue is the one its time gives.
TEST(DotMatrixFrame, RainbowHuesMoveWithTheScrollSteps)
{
    const DotMatrixBitmap b = solid(40);
    for (const MessageSpeed speed : {MessageSpeed::slow, MessageSpeed::normal, MessageSpeed::fast}) {
        const double perSecond = dotMatrixColumnsPerSecond(speed);
        const double step = 7 / perSecond;
        EXPECT_EQ(computeFrame(b, MessageEffect::wave, speed, 60, 14, step + 1e-9),
                  computeFrame(b, MessageEffect::wave, speed, 60, 14, step + 0.9 / perSecond));
    }
    for (const MessageSpeed speed : {MessageSpeed::slow, MessageSpeed::normal, MessageSpeed::fast}) {
        const double perSecond = dotMatrixColumnsPerSecond(speed);
        const double step = 7 / perSecond;   // the strip has scrolled 7 columns
        const DotMatrixFrame at = computeFrame(b, MessageEffect::rainbow, speed, 60, 11, step + 1e-9);
        const DotMatrixFrame later = computeFrame(b, MessageEffect::rainbow, speed, 60, 11, step + 0.9 / perSecond);
        EXPECT_EQ(at, later);
        const DotMatrixFrame next = computeFrame(b, MessageEffect::rainbow, speed, 60, 11, step + 1.0001 / perSecond);
        EXPECT_NE(at, next);
        ASSERT_FALSE(at.coloured.empty());
        for (const auto& c : at.coloured) {
            const int i = c.index % 60;
            double hue = 0.022 * i - 0.35 * step;
            hue -= std::floor(hue);
            const QColor expected = QColor::fromHsvF(float(hue), 0.7f, 1.0f);
            const QColor got = QColor::fromRgb(c.color);
            const double apart = std::abs(got.hsvHueF() - expected.hsvHueF());
            EXPECT_LT(std::min(apart, 1 - apart), 0.004) << i;
            EXPECT_NEAR(got.hsvSaturationF(), 0.7, 0.01);
        }
    }
}

TEST(DotMatrixFrame, SparkleHashAndTwinkles)
{
    const std::uint64_t seed = std::uint64_t(std::trunc(9 * 12.34)) * 83492791ULL;
    EXPECT_EQ(seed, 9267699801ULL);
    EXPECT_EQ(dotMatrixHash(10, 200, seed), 8775494744973209871ULL);
    EXPECT_EQ(dotMatrixHash(10, 200, seed) % 1000003ULL, 954170ULL);

    const DotMatrixFrame sparkle = computeFrame(solid(30), MessageEffect::sparkle, MessageSpeed::normal, 60, 14, 12.34);
    EXPECT_FALSE(sparkle.twinkles.empty());
    EXPECT_FALSE(sparkle.dim.empty());
    EXPECT_FALSE(sparkle.main.empty());
    const DotMatrixFrame none = computeFrame(DotMatrixBitmap{11, 0, {}, {}}, MessageEffect::sparkle,
                                             MessageSpeed::normal, 60, 14, 12.34);
    EXPECT_TRUE(none.twinkles.empty());
    EXPECT_FALSE(none.hasLitDots());
}

TEST(DotMatrixFrame, BannerPitchAndRows)
{
    const double p = bannerPitch(44);
    EXPECT_NEAR(p, 40.0 / 13, 1e-9);
    const DotMatrixLayout l = DotMatrixLayout::make(500, 44, p);
    EXPECT_EQ(l.rows, 14);
    EXPECT_EQ(l.rowOffset, 1);
    EXPECT_EQ(bannerPitch(30), 2);
    EXPECT_EQ(bannerPitch(12), 2);
}

// The lettering's face joins the application's fonts with the bundled ones, before any text is
// laid out: the banner's first lettering adds no font (a face added then had every text of the
// open panel laid out anew and the glyph caches emptied, in the message page's first opening).
TEST(DotMatrixBitmap, TheLetteringFaceIsRegisteredWithTheApplicationsFonts)
{
    FeatureRegistry registry;
    registerMessagesFeature(registry);
    registerBundledFonts();
    const QString family = bundledFontFileFamily(DotMatrixBitmap::kLetteringFont);
    EXPECT_FALSE(family.isEmpty()) << "the lettering's face is left to the first lettering drawn";
    EXPECT_TRUE(QFontDatabase::styles(family).contains(QStringLiteral("ExtraBold")));
    QSignalSpy added(qApp, &QGuiApplication::fontDatabaseChanged);
    DotMatrixBitmap::clearCache();
    EXPECT_GT(DotMatrixBitmap::make(QStringLiteral("Hi"), 11).columns, 0);
    EXPECT_EQ(added.count(), 0);
}
