#include "tools/weather/CachedSky.h"
#include "tools/weather/FallingLayer.h"
#include "tools/weather/WeatherPlaceholderPulse.h"
#include "tools/weather/WeatherSky.h"
#include "tools/weather/WeatherSkyItem.h"
#include "tools/weather/WeatherSpinner.h"

#include "platform/ReduceMotion.h"
#include "support/VirtualScheduler.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <cstring>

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

namespace {

// Mean and largest difference of any channel between two pictures of one size.
std::pair<double, int> difference(const QImage& a, const QImage& b)
{
    double sum = 0;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)}) {
                sum += std::abs(d);
                worst = std::max(worst, std::abs(d));
            }
        }
    }
    return {sum / (4.0 * a.width() * a.height()), worst};
}

} // namespace

TEST(WeatherSky, TheKeptPicturesDrawTheSameSky)
{
    // Each scene drawn from its kept pictures looks as when drawn whole, frame after frame,
    // with the corners cut as the clipped picture had them.
    const QSize size(640, 288);
    CachedSky cached;
    for (WeatherScene scene : allWeatherScenes()) {
        for (bool day : {true, false}) {
            for (double t : {0.0, 13.4, 2750.0}) {
                QImage whole(size, QImage::Format_ARGB32_Premultiplied);
                whole.fill(Qt::transparent);
                {
                    QPainter p(&whole);
                    QPainterPath clip;
                    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 18, 18);
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setClipPath(clip);
                    drawPicture(p, scene, day, QSizeF(size), t);
                }
                QImage kept(size, QImage::Format_ARGB32_Premultiplied);
                kept.fill(Qt::transparent);
                {
                    QPainter p(&kept);
                    cached.draw(p, scene, day, QSizeF(size), t, 18);
                }
                const auto [mean, worst] = difference(whole, kept);
                const std::string what = weatherSceneName(scene).toStdString() + (day ? " day t=" : " night t=") +
                                         std::to_string(t);
                EXPECT_LT(mean, 1.0) << what;
                EXPECT_LE(worst, 48) << what;   // blurred edges land on a whole pixel
                EXPECT_EQ(qAlpha(kept.pixel(0, 0)), 0) << what;
                EXPECT_EQ(qAlpha(kept.pixel(320, 144)), 255) << what;
            }
        }
    }
    EXPECT_GT(cached.bytes(), 0);
    cached.clear();
    EXPECT_EQ(cached.bytes(), 0);
}

// Building a sunny sky (as the page is put in place) makes its pictures and nothing per pixel
// beside them: what the sun keeps beyond the moonlit sky's pictures is less than one picture
// of the card.
TEST(WeatherSky, TheSunKeepsPicturesOnly)
{
    const QSize size(640, 288);
    for (double dpr : {1.0, 2.0}) {
        qsizetype kept[2] = {};
        for (bool day : {false, true}) {
            QImage picture(size * dpr, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(dpr);
            CachedSky sky;
            QPainter p(&picture);
            sky.draw(p, WeatherScene::clear, day, QSizeF(size), 13.4, 18);
            kept[day] = sky.bytes();
        }
        EXPECT_LT(kept[1] - kept[0], qsizetype(size.width() * size.height() * dpr * dpr * 4)) << "pixel ratio " << dpr;
    }
}

TEST(WeatherSky, WhatFallsIsDrawnApartOverTheSameSky)
{
    // The sky without what falls and the falling pieces over it look as the whole picture,
    // frame after frame; nothing falls where the corners are cut.
    const QSize size(640, 288);
    for (WeatherScene scene : allWeatherScenes()) {
        CachedSky sky;
        FallingLayer falling;
        EXPECT_TRUE(falling.prepare(scene, QSizeF(size), 1, 18));
        EXPECT_FALSE(falling.prepare(scene, QSizeF(size), 1, 18));   // kept
        EXPECT_EQ(falling.isEmpty(), !hasFalling(scene));
        for (double t : {0.0, 13.4, 2750.0}) {
            QImage whole(size, QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::transparent);
            {
                QPainter p(&whole);
                sky.draw(p, scene, true, QSizeF(size), t, 18);
            }
            QImage bare(size, QImage::Format_ARGB32_Premultiplied);
            bare.fill(Qt::transparent);
            {
                QPainter p(&bare);
                sky.draw(p, scene, true, QSizeF(size), t, 18, false);
            }
            QImage layered = bare;
            falling.blend(layered, t);
            // Away from the corners' squares, where a piece is left out rather than cut.
            const QRect inner(18, 18, size.width() - 36, size.height() - 36);
            const auto [mean, worst] = difference(whole.copy(inner), layered.copy(inner));
            const std::string what = weatherSceneName(scene).toStdString() + " t=" + std::to_string(t);
            EXPECT_LT(mean, 0.5) << what;
            EXPECT_LE(worst, 40) << what;   // a streak within a quarter of a pixel
            // What falls is the part left out of the bare sky.
            EXPECT_EQ(difference(bare, layered).first > 0.02, hasFalling(scene)) << what;
            for (QPoint corner : {QPoint(1, 1), QPoint(638, 1), QPoint(1, 286), QPoint(638, 286)})
                EXPECT_EQ(qAlpha(layered.pixel(corner)), 0) << what;
        }
        std::vector<FallingLayer::Placed> pieces;
        falling.place(1.0, pieces);
        EXPECT_EQ(int(pieces.size()), falling.count());
    }
}

TEST(WeatherSky, MovesAtTheRateItsSceneNeeds)
{
    VirtualScheduler::Installed clock;
    ReduceMotion::shared().setEnabledForTesting(false);
    QQuickWindow window;
    WeatherSkyItem item;
    item.setSceneName(QStringLiteral("partlyCloudy"));
    item.setParentItem(window.contentItem());
    // Drifting clouds need little; what falls, whose every step repaints the whole card,
    // steps at its own rate over a sky that moves at half of it, and every rate falls on the
    // page's beat and the sky's steps.
    EXPECT_EQ(item.tickRate(), frameRate(WeatherScene::partlyCloudy, true));
    EXPECT_LE(item.tickRate(), 5);
    for (const char* falling : {"rain", "snow", "storm", "drizzle"}) {
        item.setSceneName(QString::fromLatin1(falling));
        EXPECT_EQ(item.tickRate(), kFallingRate) << falling;
    }
    EXPECT_LE(kFallingRate, 5);
    EXPECT_EQ(skyRate(WeatherScene::rain, true), kFallingRate / 2);
    for (WeatherScene scene : allWeatherScenes()) {
        for (bool day : {true, false}) {
            const double rate = frameRate(scene, day);
            EXPECT_TRUE(rate > 0 && rate <= 10) << weatherSceneName(scene).toStdString();
            EXPECT_DOUBLE_EQ(std::fmod(30.0, rate), 0.0) << weatherSceneName(scene).toStdString();
            EXPECT_DOUBLE_EQ(std::fmod(rate, skyRate(scene, day)), 0.0) << weatherSceneName(scene).toStdString();
        }
    }
    // Nothing moves while the picture cannot be seen.
    item.setOpacity(0);
    EXPECT_FALSE(item.ticking());
    item.setOpacity(1);
    EXPECT_TRUE(item.ticking());
    // Out of its window, its pictures go.
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    item.setSize(QSizeF(200, 100));
    {
        QPainter p(&image);
        item.paint(&p);
    }
    EXPECT_GT(item.cachedBytes(), 0);
    item.setParentItem(nullptr);
    EXPECT_EQ(item.cachedBytes(), 0);
    EXPECT_FALSE(item.ticking());
}

TEST(WeatherSky, AStormFlashBetweenTwoStepsIsShownAtTheSecond)
{
    // The second flash of a cycle (0.14 to 0.22 s) lasts less than a step: a step after it
    // shows it all the same, and the next one takes it away; a step that missed nothing
    // draws no sky within the sky's own step.
    VirtualScheduler::Installed clock;
    ReduceMotion::shared().setEnabledForTesting(false);
    QQuickWindow window;
    WeatherSkyItem item;
    item.setSceneName(QStringLiteral("storm"));
    item.setSize(QSizeF(200, 100));
    item.setParentItem(window.contentItem());
    clock.runPending();   // its pictures, made on a worker, handed over
    ASSERT_EQ(item.skiesBuilt(), 1);
    auto stepAt = [&](double seconds) {
        clock.setWallNow(QDateTime::fromMSecsSinceEpoch(978307200000LL + qint64(std::llround(seconds * 1000)), Qt::UTC));
        const int before = item.skyDraws();
        item.step();
        return item.skyDraws() - before;
    };
    // All within one step of the sky behind what falls (14 to 14.4 s).
    ASSERT_GE(1 / skyRate(WeatherScene::storm, true), 0.4);
    stepAt(14.02);   // a new step of the sky, in the first flash
    EXPECT_EQ(stepAt(14.08), 1);   // the first flash is over
    EXPECT_EQ(stepAt(14.10), 0);   // nothing changed behind what falls
    EXPECT_EQ(stepAt(14.25), 1);   // the second flash came and went: shown
    EXPECT_EQ(stepAt(14.30), 1);   // and gone
    EXPECT_EQ(stepAt(14.32), 0);
}

// A sky arriving with its page, or set to another size, has its pictures made on a worker:
// the turn it arrives in draws nothing and shows no picture, and the sky comes whole at the
// next turn, its own. One asked for again before it came (the scene changed, the item left
// its window) is dropped as it comes and never shown.
TEST(WeatherSky, ASkysPicturesAreMadeOnAWorkerAndOnlyItsOwnAreShown)
{
    VirtualScheduler::Installed clock;
    ReduceMotion::shared().setEnabledForTesting(false);
    QQuickWindow window;
    for (const char* scene : {"clear", "rain"}) {
        SCOPED_TRACE(scene);
        WeatherSkyItem item;
        item.setSceneName(QString::fromLatin1(scene));
        item.setSize(QSizeF(200, 100));
        item.setParentItem(window.contentItem());
        EXPECT_TRUE(item.buildingSky());
        EXPECT_EQ(item.skyDraws(), 0) << "the turn it arrives in draws no sky";
        EXPECT_EQ(item.cachedBytes(), 0);
        clock.runPending();
        EXPECT_FALSE(item.buildingSky());
        EXPECT_EQ(item.skiesBuilt(), 1);
        EXPECT_EQ(item.skyDraws(), 1) << "the sky drawn once its pictures came";
        EXPECT_GT(item.cachedBytes(), 0);

        // Another size: its own pictures, from a worker again; nothing of the old size shown.
        item.setSize(QSizeF(240, 100));
        EXPECT_TRUE(item.buildingSky());
        EXPECT_EQ(item.skyDraws(), 1);
        clock.runPending();
        EXPECT_EQ(item.skiesBuilt(), 2);
        EXPECT_EQ(item.skyDraws(), 2);
    }
    {
        // The scene changes while its first sky is on its way: that sky is dropped.
        WeatherSkyItem item;
        item.setSceneName(QStringLiteral("clear"));
        item.setIsDay(false);
        item.setSize(QSizeF(200, 100));
        item.setParentItem(window.contentItem());
        item.setIsDay(true);
        clock.runPending();
        EXPECT_EQ(item.skiesBuilt(), 1) << "only the sky asked for last is taken";
        EXPECT_EQ(item.skyDraws(), 1);
        // Out of its window before its sky came: nothing is kept when it comes.
        item.setSize(QSizeF(260, 100));
        EXPECT_TRUE(item.buildingSky());
        item.setParentItem(nullptr);
        clock.runPending();
        EXPECT_EQ(item.skiesBuilt(), 1);
        EXPECT_EQ(item.cachedBytes(), 0);
    }
}

TEST(WeatherPlaceholderPulse, BreathesAtItsOwnRateOnlyWhileRunning)
{
    // Full, 0.55 at 0.9 s, full again at 1.8 s, eased; stepped at its own low rate, and
    // no ticks while stopped.
    EXPECT_DOUBLE_EQ(WeatherPlaceholderPulse::valueAt(0), 1);
    EXPECT_NEAR(WeatherPlaceholderPulse::valueAt(0.45), 0.775, 1e-9);
    EXPECT_NEAR(WeatherPlaceholderPulse::valueAt(0.9), 0.55, 1e-9);
    EXPECT_NEAR(WeatherPlaceholderPulse::valueAt(1.8), 1, 1e-9);
    EXPECT_LT(WeatherPlaceholderPulse::valueAt(0.2), WeatherPlaceholderPulse::valueAt(0.1));
    EXPECT_GT(WeatherPlaceholderPulse::valueAt(1.2), WeatherPlaceholderPulse::valueAt(1.1));

    VirtualScheduler::Installed clock;
    WeatherPlaceholderPulse pulse;
    int changes = 0;
    QObject::connect(&pulse, &WeatherPlaceholderPulse::valueChanged, [&] { ++changes; });
    clock.advance(1);
    EXPECT_FALSE(pulse.ticking());
    EXPECT_EQ(changes, 0);
    pulse.setRunning(true);
    clock.advance(0.9);
    EXPECT_NEAR(pulse.value(), 0.55, 0.02);
    EXPECT_LE(changes, int(0.9 * WeatherPlaceholderPulse::kRate) + 1);
    pulse.setRunning(false);
    EXPECT_FALSE(pulse.ticking());
    const int before = changes;
    clock.advance(2);
    EXPECT_EQ(changes, before);
}

TEST(WeatherPlaceholderPulse, TheLoadingMotionsRestWhileMotionIsReduced)
{
    // The breathing held full and the refresh arrow at rest while motion is reduced, ticking
    // nothing; both move again when it no longer is.
    VirtualScheduler::Installed clock;
    ReduceMotion::shared().setEnabledForTesting(false);
    WeatherPlaceholderPulse pulse;
    WeatherSpinner spinner;
    pulse.setRunning(true);
    spinner.setRunning(true);
    clock.advance(0.5);
    EXPECT_LT(pulse.value(), 1);
    EXPECT_NE(spinner.angle(), 0);
    ReduceMotion::shared().setEnabledForTesting(true);
    EXPECT_FALSE(pulse.ticking());
    EXPECT_FALSE(spinner.ticking());
    EXPECT_EQ(pulse.value(), 1);
    EXPECT_EQ(spinner.angle(), 0);
    clock.advance(1.3);
    EXPECT_EQ(pulse.value(), 1);
    EXPECT_EQ(spinner.angle(), 0);
    ReduceMotion::shared().setEnabledForTesting(false);
    EXPECT_TRUE(pulse.ticking());
    EXPECT_TRUE(spinner.ticking());
    clock.advance(0.5);
    EXPECT_LT(pulse.value(), 1);
    EXPECT_NE(spinner.angle(), 0);
    pulse.setRunning(false);
    spinner.setRunning(false);
    EXPECT_FALSE(pulse.ticking());
    EXPECT_FALSE(spinner.ticking());
}

TEST(WeatherSky, ATileHandedToTheDisplayKeepsItsStepsPixels)
{
    // The display copies a tile's picture later, on its render thread: by then the next steps
    // may have drawn into the same buffer and let it go.
    const int side = WeatherSkyItem::kTile;
    const QRect right(side, 0, side, side);
    for (bool opaque : {true, false}) {
        QImage frame(2 * side, side, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::red);
        const QImage tile = WeatherSkyItem::tilePicture(frame, right, opaque);
        EXPECT_EQ(tile.size(), right.size());
        EXPECT_EQ(tile.format(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        // Read here rather than in Qt, so that the sanitizers see the reads.
        auto at = [&](int x, int y) { return reinterpret_cast<const QRgb*>(tile.constScanLine(y))[x] | 0xff000000u; };
        std::memset(frame.bits(), 0, size_t(frame.sizeInBytes()));   // a later step draws into it
        EXPECT_EQ(at(0, 0), qRgb(255, 0, 0)) << opaque;
        frame = QImage();   // and a new size lets it go
        EXPECT_EQ(at(side - 1, side - 1), qRgb(255, 0, 0)) << opaque;
    }
}
