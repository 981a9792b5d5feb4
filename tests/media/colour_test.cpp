/*
 * Checks the average colour of an image, the scaling of a colour to a wanted luminance, and the
 * choice between a stored accent colour and the system's. Most cases are table rows run through
 * one loop, where SCOPED_TRACE names the row in a failure. The first two groups work on plain
 * values, while the accent colour cases write settings through their fixture before each check.
 */
#include "TestSupport.h"

#include "media/AccentColor.h"
#include "media/ColorLuminance.h"
#include "media/MediaSettings.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <cmath>

using namespace tindral;

namespace {

// With one colour in every pixel, the plain mean is that colour, and any difference comes from the
// adjustments. The format keeps alpha, which the transparent row needs.
QImage filled(const QColor& color, QSize size = QSize(8, 6))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

TEST(AverageColor, BlackTransparentDarkAndLight)
{
    struct Row {
        const char* what;
        QImage image;
        QColor expected;
    };
    const QColor grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    // The dark red has value 0.4 and saturation 1. The value is expected to rise to 0.5 and the
    // saturation to shrink by the same ratio, 0.4 / 0.5 = 0.8.
    const Row rows[] = {
        {"black: mid grey", filled(Qt::black), grey},
        {"transparent counts as black", filled(QColor(255, 255, 255, 0)), grey},
        {"dark red: brightness lifted, saturation scaled", filled(QColor::fromRgbF(0.4f, 0, 0)),
         QColor::fromHsvF(0, 0.8f, 0.5f)},
        {"white", filled(Qt::white), QColor(Qt::white)},
        {"bright enough stays", filled(QColor::fromRgbF(0.2f, 0.6f, 0.8f)), QColor::fromRgbF(0.2f, 0.6f, 0.8f)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto c = averageColor(r.image);
        ASSERT_TRUE(c);
        // One step of an 8-bit channel is about 0.004, so 0.01 leaves room for rounding.
        EXPECT_NEAR(c->redF(), r.expected.redF(), 0.01);
        EXPECT_NEAR(c->greenF(), r.expected.greenF(), 0.01);
        EXPECT_NEAR(c->blueF(), r.expected.blueF(), 0.01);
        // The result is opaque even for the transparent image.
        EXPECT_EQ(c->alphaF(), 1.0f);
    }
    // Every pixel counts: half red, half blue gives their mean.
    QImage halves(10, 10, QImage::Format_ARGB32);
    QPainter p(&halves);
    p.fillRect(0, 0, 5, 10, QColor(255, 0, 0));
    p.fillRect(5, 0, 5, 10, QColor(0, 0, 255));
    p.end();
    const auto mixed = averageColor(halves);
    ASSERT_TRUE(mixed);
    // Each colour fills five of the ten columns, so red and blue both average 0.5.
    EXPECT_NEAR(mixed->redF(), mixed->blueF(), 0.01);
    EXPECT_NEAR(mixed->valueF(), 0.5, 0.01);
    // A null image has no pixels and gives no colour.
    EXPECT_FALSE(averageColor(QImage()));
}

TEST(WithLuminance, Guards)
{
    const QColor red = QColor::fromRgbF(1, 0, 0);
    struct Row {
        const char* what;
        QColor in;
        double luminance;
    };
    // These inputs have to come back exactly as they were. Black has luminance 0, so no factor
    // could raise it to 0.6.
    const Row unchanged[] = {
        {"above 1", red, 1.5},
        {"below 0", red, -0.1},
        {"not a number", red, std::nan("")},
        {"infinite", red, INFINITY},
        {"black has nothing to scale", QColor(Qt::black), 0.6},
        {"transparent black", QColor(0, 0, 0, 0), 0.2},
    };
    for (const Row& r : unchanged) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(withLuminance(r.in, r.luminance), r.in);
    }
    EXPECT_FALSE(withLuminance(QColor(), 0.5).isValid());
    const QColor lifted = withLuminance(red, 0.6);   // factor 0.6 / 0.2126, red capped at 1
    // The factor is about 2.8, but the channel stops at 1, so the result is still pure red.
    EXPECT_FLOAT_EQ(lifted.redF(), 1.0f);
    EXPECT_FLOAT_EQ(lifted.greenF(), 0.0f);
    EXPECT_FLOAT_EQ(lifted.blueF(), 0.0f);
    // This grey has luminance 0.5, so the factor is 0.2 / 0.5 = 0.4 and each channel becomes 0.5 *
    // 0.4 = 0.2. Alpha is not scaled.
    const QColor dimmed = withLuminance(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f), 0.2);
    EXPECT_NEAR(dimmed.redF(), 0.2, 1e-3);
    EXPECT_NEAR(dimmed.alphaF(), 0.25, 1e-3);
}

class AccentColorTest : public test::ShellFixture {};

TEST_F(AccentColorTest, CustomColourOnlyWhenTurnedOnAndReadable)
{
    // Read at run time, because the highlight colour depends on the palette in use.
    const QColor system = QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const QColor red(255, 0, 0);
    EXPECT_EQ(encodeAccentColor(red), QByteArray("#FFFF0000"));
    // Alpha comes first in the stored form: hexadecimal 80 is 128.
    EXPECT_EQ(decodeAccentColor("#80ff0000"), QColor(255, 0, 0, 128));

    struct Row {
        const char* what;
        bool use;
        std::optional<QByteArray> data;
        QColor expected;
    };
    // QColor itself would accept "red" and "#ff0000"; the stored form needs all eight digits, so
    // both fall back to the system colour.
    const Row rows[] = {
        {"off with a stored colour", false, encodeAccentColor(red), system},
        {"on without data", true, std::nullopt, system},
        {"on with a red colour", true, encodeAccentColor(red), red},
        {"on with bytes that are no colour", true, QByteArray("\x01\x02", 2), system},
        {"on with a name instead of the stored form", true, QByteArray("red"), system},
        {"on with six digits", true, QByteArray("#ff0000"), system},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Both keys are written for every row, so none inherits a setting from the row before.
        write(keys::useCustomAccentColor, r.use);
        write(keys::customAccentColorData, r.data);
        EXPECT_EQ(effectiveAccentColor(), r.expected);
        EXPECT_EQ(read(keys::customAccentColorData), r.data);   // never rewritten
    }
}
