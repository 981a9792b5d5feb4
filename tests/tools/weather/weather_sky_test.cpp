#include "tools/weather/WeatherSky.h"

#include "platform/ReduceMotion.h"
#include "support/VirtualScheduler.h"

#include <QPainter>
#include <QQuickWindow>
#include <gtest/gtest.h>

using namespace tindral;
using namespace tindral::weathersky;

namespace {

QImage frame(WeatherScene scene, bool isDay, QSize size, double t)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    drawSky(p, scene, isDay, QSizeF(size), t);
    return image;
}

double brightness(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (image.width() * image.height());
}

} // namespace

TEST(WeatherSky, NoiseIsFixed)
{
    // The same values on every run and every machine.
    struct Case {
        int i, salt;
        double value;
    };
    for (const Case c : {Case{0, 1, 0.1829163520505972}, Case{1, 2, 0.07390410361767863},
                         Case{69, 5, 0.4779190526714956}, Case{10, 52, 0.3863014513372036},
                         Case{159, 33, 0.9470744902464503}}) {
        EXPECT_NEAR(skyNoise(c.i, c.salt), c.value, 1e-9) << c.i << "," << c.salt;
    }
    for (int i = 0; i < 500; ++i) {
        const double v = skyNoise(i, 41);
        EXPECT_TRUE(v >= 0 && v < 1) << i;
    }
}

TEST(WeatherSky, StormFlashesAtTheStartOfEachCycle)
{
    const QSize size(320, 144);
    const double flash = brightness(frame(WeatherScene::storm, true, size, 0));
    const double dark = brightness(frame(WeatherScene::storm, true, size, 0.5));
    EXPECT_GT(flash, dark + 20);   // white at 0.192 over the whole area
    EXPECT_GT(brightness(frame(WeatherScene::storm, true, size, 7.0)), dark + 20);   // the next cycle
}

TEST(WeatherSky, EveryScenePaintsEvenInATinyArea)
{
    for (WeatherScene scene : allWeatherScenes()) {
        for (bool day : {true, false}) {
            const QImage image = frame(scene, day, QSize(40, 40), 12.5);
            EXPECT_GT(brightness(image), 0) << weatherSceneName(scene).toStdString() << day;
        }
    }
    // A night sky shows stars and the moon: brighter than nothing at all.
    EXPECT_GT(brightness(frame(WeatherScene::clear, false, QSize(320, 144), 0)), 0.5);
}

TEST(WeatherSky, GradientAndTime)
{
    const auto [top, bottom] = skyGradient(WeatherScene::clear, true);
    EXPECT_EQ(top, QColor::fromRgbF(0.20f, 0.50f, 0.88f));
    EXPECT_EQ(bottom, QColor::fromRgbF(0.47f, 0.72f, 0.95f));
    EXPECT_EQ(skyGradient(WeatherScene::storm, false).first, QColor::fromRgbF(0.06f, 0.06f, 0.11f));
    // Seconds since 2001 modulo an hour: the picture starts again on every full hour.
    const QDateTime reference = QDateTime::fromMSecsSinceEpoch(978307200000LL, Qt::UTC);
    EXPECT_DOUBLE_EQ(animationTime(reference.addSecs(3600 * 5 + 12)), 12);
    EXPECT_DOUBLE_EQ(animationTime(reference.addSecs(3599)), 3599);
}

TEST(WeatherSky, ReducedMotionHoldsTheFirstFrameAndTicksNothing)
{
    VirtualScheduler::Installed clock;
    ReduceMotion::shared().setEnabledForTesting(true);
    WeatherSkyItem item;
    item.setSceneName(QStringLiteral("storm"));
    item.setSize(QSizeF(160, 72));
    EXPECT_FALSE(item.ticking());

    auto paintAt = [&](double seconds) {
        clock.setWallNow(QDateTime::fromMSecsSinceEpoch(978307200000LL + qint64(seconds * 1000), Qt::UTC));
        QImage image(160, 72, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        item.paint(&p);
        return image;
    };
    const QImage still = paintAt(0.5);
    EXPECT_EQ(paintAt(100.25), still);
    EXPECT_EQ(still, paintAt(0));   // the frame at t = 0: the first flash, held
    ReduceMotion::shared().setEnabledForTesting(false);
    EXPECT_NE(paintAt(0.5), still);
    EXPECT_EQ(item.skyKey(), QStringLiteral("storm-true"));
}

TEST(WeatherSky, TicksOnlyWhileShown)
{
    VirtualScheduler::Installed clock;
    ReduceMotion::shared().setEnabledForTesting(false);
    QQuickWindow window;
    WeatherSkyItem item;
    EXPECT_FALSE(item.ticking());   // in no window yet
    item.setParentItem(window.contentItem());
    EXPECT_TRUE(item.ticking());
    item.setVisible(false);   // a hidden page costs nothing
    EXPECT_FALSE(item.ticking());
    item.setVisible(true);
    item.setRunning(false);
    EXPECT_FALSE(item.ticking());
    item.setRunning(true);
    ReduceMotion::shared().setEnabledForTesting(true);
    EXPECT_FALSE(item.ticking());
    ReduceMotion::shared().setEnabledForTesting(false);
}
