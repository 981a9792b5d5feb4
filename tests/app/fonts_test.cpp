/*
 * Checks the bundled fonts and the start sound by what Qt reports once they are loaded. Each font
 * test calls registerBundledFonts first, because its lookups depend on families added to the
 * process-wide font database. The sound test needs no fonts and reads the WAV header straight from
 * the resource.
 */
#include "shell/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace tindral;

TEST(BundledFonts, AllFourGeistWeightsRegister)
{
    const QStringList families = registerBundledFonts();
    // Medium and SemiBold also name a family of their own ("Geist Medium"); "Geist" holds all four.
    EXPECT_EQ(families.value(0), "Geist");
    EXPECT_EQ(registerBundledFonts(), families);   // once per run
    const QStringList styles = QFontDatabase::styles("Geist");
    for (const char* style : {"Regular", "Medium", "SemiBold", "Bold"})
        EXPECT_TRUE(styles.contains(QString::fromLatin1(style))) << style << " in " << styles.join(',').toStdString();

    // QFontInfo reports the face Qt actually matched, while QFont only echoes the request, so a
    // silent substitute shows up here.
    const QFont semiBold = bundledFont("Geist-SemiBold", 11);
    EXPECT_EQ(QFontInfo(semiBold).family(), "Geist");
    EXPECT_EQ(QFontInfo(semiBold).styleName(), "SemiBold");
    EXPECT_EQ(bundledFont("Geist-Regular", 11).weight(), QFont::Normal);
}

TEST(BundledFonts, TabularFacesKeepEveryDigitOneWidth)
{
    registerBundledFonts();
    const QStringList styles = QFontDatabase::styles("Geist Tabular");
    for (const char* style : {"Regular", "Medium", "SemiBold", "Bold"})
        EXPECT_TRUE(styles.contains(QString::fromLatin1(style))) << style << " in " << styles.join(',').toStdString();
    for (QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        SCOPED_TRACE(int(weight));
        QFont tabular("Geist Tabular");
        tabular.setPixelSize(100);
        tabular.setWeight(weight);
        QFont proportional = tabular;
        proportional.setFamily("Geist");
        // Stops before measuring if Qt fell back to another family, whose widths would say nothing
        // about this one.
        ASSERT_EQ(QFontInfo(tabular).family(), "Geist Tabular");
        const QFontMetricsF t(tabular);
        const QFontMetricsF p(proportional);
        for (QChar digit : QStringLiteral("123456789"))
            EXPECT_DOUBLE_EQ(t.horizontalAdvance(digit), t.horizontalAdvance(QLatin1Char('0'))) << digit.toLatin1();
        EXPECT_LT(p.horizontalAdvance(QLatin1Char('1')), p.horizontalAdvance(QLatin1Char('0')));   // Geist's own are not
        EXPECT_DOUBLE_EQ(t.horizontalAdvance(QLatin1Char('a')), p.horizontalAdvance(QLatin1Char('a')));   // letters unchanged
    }
}

TEST(BundledResources, StartSoundIsAShortCdQualityWave)
{
    QFile wav(":/resources/sounds/vessa.wav");
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray header = wav.read(44);
    ASSERT_EQ(header.size(), 44);
    EXPECT_EQ(header.left(4), "RIFF");
    EXPECT_EQ(header.mid(8, 4), "WAVE");
    // Little-endian: bytes 44 AC 00 00 give 0x44 | 0xAC << 8 = 44100. Without the quint8 casts a
    // signed char 0xAC would widen to a negative number.
    auto u32 = [&](int at) { return quint32(quint8(header[at])) | quint32(quint8(header[at + 1])) << 8 |
                                    quint32(quint8(header[at + 2])) << 16 | quint32(quint8(header[at + 3])) << 24; };
    // These offsets hold only while the fmt chunk directly follows the 12-byte RIFF header.
    const quint32 rate = u32(24);
    const int bits = quint8(header[34]) | quint8(header[35]) << 8;
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(bits, 16);
    // One second at 2 bytes per sample is 88200 bytes, header included in the size.
    EXPECT_LT(wav.size(), 44100 * 2);   // under a second of mono
}
