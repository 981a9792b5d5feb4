#include "TestSupport.h"

#include "media/MediaSettings.h"
#include "duviv/AudioSpectrum.h"
#include "duviv/AudioSpectrumBars.h"

#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace tindral;

namespace {

class AudioSpectrumTest : public test::ShellFixture {
protected:
    static QList<qreal> all(double v) { return QList<qreal>(AudioSpectrum::kBarCount, v); }
    // A random source that gives `values` in turn, then repeats the last.
    static AudioSpectrum::RandomSource sequence(QList<double> values)
    {
        auto next = std::make_shared<int>(0);
        return [values, next] { return values.value(std::min<int>((*next)++, values.size() - 1)); };
    }
};

// A meter at rest (35 %) in white, its bars drawn at (4, 8) in a black window of 40 × 30.
struct BarsInAWindow {
    BarsInAWindow()
    {
        window.setColor(Qt::black);
        window.resize(40, 30);
        spectrum.setTint(Qt::white);
        spectrum.setPlaying(false);
        bars = new AudioSpectrumBars(window.contentItem());
        bars->setPosition(QPointF(4, 8));
        bars->setSize(QSizeF(AudioSpectrum::kWidth, AudioSpectrum::kHeight));
        bars->setSpectrum(&spectrum);
        window.show();
    }
    QQuickWindow window;
    AudioSpectrum spectrum;
    AudioSpectrumBars* bars = nullptr;
};

} // namespace

TEST_F(AudioSpectrumTest, CreatedPausedRestsAtAThirdWithoutATimer)
{
    AudioSpectrum spectrum;
    spectrum.setPlaying(false);
    EXPECT_EQ(spectrum.scales(), all(0.35));
    EXPECT_EQ(spectrum.barScales(), all(0.35));
    EXPECT_FALSE(spectrum.isRunning());
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(AudioSpectrumTest, CreatedPlayingStandsFullThenMovesFromAThirdEveryInterval)
{
    AudioSpectrum spectrum;
    spectrum.setRandomSource(sequence({1, 0.5, 0, 0.2, /* next round */ 0, 0, 0, 0}));
    spectrum.setPlaying(true);
    EXPECT_EQ(spectrum.scales(), all(1.0));   // untouched bars stand at full height
    clock.advance(0.29);
    EXPECT_EQ(spectrum.scales(), all(1.0));

    clock.advance(0.01);   // first move: from 0.35 to each new target
    const QList<qreal> targets = {1.0, 0.675, 0.35, 0.35 + 0.65 * 0.2};
    EXPECT_EQ(spectrum.barScales(), targets);
    EXPECT_EQ(spectrum.scales(), all(0.35));

    // Linear over 0.3 s, sampled at 24 frames per second.
    clock.advance(4.0 / 24);
    const double p = (4.0 / 24) / 0.3;
    for (int i = 0; i < AudioSpectrum::kBarCount; ++i)
        EXPECT_NEAR(spectrum.scales()[i], 0.35 + (targets[i] - 0.35) * p, 1e-9) << "bar " << i;

    // The next move starts from where the last one was headed. Frames keep their own
    // 24-per-second beat, counted from the first move; the move falls due 0.3 s after the
    // first, between two frames, and is made by the first frame after that, starting at
    // its due time.
    QSignalSpy drawn(&spectrum, &AudioSpectrum::scalesChanged);
    clock.advance(0.3 - 4.0 / 24);
    EXPECT_EQ(spectrum.barScales(), targets);
    const int framesBeforeMove = int(std::floor((0.3 - 4.0 / 24) * 24 + 1e-9));
    EXPECT_EQ(drawn.count(), framesBeforeMove);
    clock.advance(8.0 / 24 - 0.3);   // the first frame after the due time makes the move
    EXPECT_EQ(spectrum.barScales(), all(0.35));
    EXPECT_NEAR(spectrum.scales()[0], 1.0 + (0.35 - 1.0) * (8.0 / 24 - 0.3) / 0.3, 1e-9);
    clock.advance(2.0 / 24);   // the frame at 10/24 s after the first move
    const double q = (10.0 / 24 - 0.3) / 0.3;
    EXPECT_NEAR(spectrum.scales()[0], 1.0 + (0.35 - 1.0) * q, 1e-9);
    EXPECT_NEAR(spectrum.scales()[1], 0.675 + (0.35 - 0.675) * q, 1e-9);
}

TEST_F(AudioSpectrumTest, PlayingTwiceKeepsOneTimerAndPausingResetsEveryTime)
{
    AudioSpectrum spectrum;
    QSignalSpy moves(&spectrum, &AudioSpectrum::scalesChanged);
    spectrum.setPlaying(true);
    spectrum.setPlaying(true);
    EXPECT_EQ(clock.pendingCount(), 1);
    clock.advance(0.3);
    EXPECT_EQ(clock.pendingCount(), 1);   // the frame ticks, which also make the moves
    spectrum.setPlaying(true);
    EXPECT_EQ(clock.pendingCount(), 1);

    spectrum.setPlaying(false);
    EXPECT_FALSE(spectrum.isRunning());
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_EQ(spectrum.scales(), all(0.35));
    EXPECT_EQ(spectrum.barScales(), all(0.35));
    const int countAfterPause = moves.count();
    clock.advance(2);
    EXPECT_EQ(moves.count(), countAfterPause);

    // Playing again starts a new timer; the first move is one interval away.
    spectrum.setRandomSource([] { return 1.0; });
    spectrum.setPlaying(true);
    EXPECT_TRUE(spectrum.isRunning());
    clock.advance(0.29);
    EXPECT_EQ(spectrum.barScales(), all(0.35));
    clock.advance(0.01);
    EXPECT_EQ(spectrum.barScales(), all(1.0));

    // A released meter is never touched again.
    {
        AudioSpectrum gone;
        gone.setPlaying(true);
    }
    clock.advance(1);
}

TEST_F(AudioSpectrumTest, HiddenMeterTakesNoTicksHoldsItsBarsAndResumesWhenShown)
{
    AudioSpectrum spectrum;
    spectrum.setRandomSource(sequence({1, 1, 1, 1, /* next round */ 0, 0, 0, 0}));
    spectrum.setPlaying(true);
    clock.advance(0.3 + 3.0 / 24);   // a third of the way up to full height
    const QList<qreal> midway = spectrum.scales();
    EXPECT_NEAR(midway[0], 0.35 + 0.65 * (3.0 / 24) / 0.3, 1e-9);

    QSignalSpy frames(&spectrum, &AudioSpectrum::scalesChanged);
    QSignalSpy running(&spectrum, &AudioSpectrum::runningChanged);
    spectrum.setShown(false);
    EXPECT_FALSE(spectrum.isShown());
    EXPECT_FALSE(spectrum.isRunning());
    EXPECT_TRUE(spectrum.isPlaying());
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_EQ(running.count(), 1);
    clock.advance(5);
    EXPECT_EQ(spectrum.scales(), midway);
    EXPECT_EQ(spectrum.barScales(), midway);   // the next move starts where the bars stand
    EXPECT_EQ(frames.count(), 0);

    // Shown again: the next move comes one interval later, from the held heights.
    spectrum.setShown(true);
    EXPECT_TRUE(spectrum.isRunning());
    clock.advance(0.29);
    EXPECT_EQ(spectrum.scales(), midway);
    clock.advance(0.01 + 1.0 / 24);
    EXPECT_EQ(spectrum.barScales(), all(0.35));
    EXPECT_NEAR(spectrum.scales()[0], midway[0] + (0.35 - midway[0]) * (1.0 / 24) / 0.3, 1e-9);

    // Hidden while paused and shown again: still at rest, no timer.
    spectrum.setPlaying(false);
    spectrum.setShown(false);
    spectrum.setShown(true);
    EXPECT_FALSE(spectrum.isRunning());
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_EQ(spectrum.scales(), all(0.35));

    // Playing while hidden waits for the meter to show.
    spectrum.setShown(false);
    spectrum.setPlaying(true);
    EXPECT_FALSE(spectrum.isRunning());
    EXPECT_EQ(clock.pendingCount(), 0);
    spectrum.setShown(true);
    EXPECT_TRUE(spectrum.isRunning());
}

TEST_F(AudioSpectrumTest, MovesKeepTheirIntervalOnABeatOfAnyRateWithoutATimerOfTheirOwn)
{
    // Another animation of the window may hold the beat at its own rate and phase; the
    // meter's moves still come every 0.3 s, on no timer but the beat.
    const double rates[] = {24, 30, 60};
    for (double rate : rates) {
        QObject other;
        AnimationBeat::Membership member = AnimationBeat::shared().join(rate, &other, [] {});
        clock.advance(0.013);   // the beat's phase differs from the meter's
        AudioSpectrum spectrum;
        int draws = 0;
        spectrum.setRandomSource([&draws] { ++draws; return 0.5; });
        spectrum.setPlaying(true);
        clock.advance(0.3);
        EXPECT_EQ(draws, AudioSpectrum::kBarCount) << rate;
        EXPECT_EQ(clock.pendingCount(), 1) << rate;   // the beat alone
        // Moves due at 0.6, 0.9 … 3.3 s, each made by the first frame at or after it.
        clock.advance(3.0 + 1.0 / rate);
        EXPECT_EQ(draws, 11 * AudioSpectrum::kBarCount) << rate;
        EXPECT_EQ(clock.pendingCount(), 1) << rate;
        spectrum.setPlaying(false);
        member.cancel();
        EXPECT_EQ(clock.pendingCount(), 0) << rate;
    }
}

TEST_F(AudioSpectrumTest, TargetsSpanTheClosedRangeFromAThirdToFull)
{
    AudioSpectrum spectrum;
    spectrum.setRandomSource([] { return 0.0; });
    spectrum.updateBars();
    EXPECT_EQ(spectrum.barScales(), all(0.35));
    spectrum.setRandomSource([] { return 1.0; });
    spectrum.updateBars();
    EXPECT_EQ(spectrum.barScales(), all(1.0));

    spectrum.setRandomSource(nullptr);   // the system source
    for (int round = 0; round < 500; ++round) {
        spectrum.updateBars();
        for (qreal s : spectrum.barScales()) {
            ASSERT_GE(s, 0.35);
            ASSERT_LE(s, 1.0);
        }
    }
    for (int i = 0; i < 1000; ++i) {
        const double u = AudioSpectrum::systemRandomUnit();
        ASSERT_GE(u, 0.0);
        ASSERT_LE(u, 1.0);
    }
}

TEST_F(AudioSpectrumTest, BarsTakeTheTintOnlyWhileColouredSpectrogramIsOn)
{
    AudioSpectrum spectrum;
    QSignalSpy colours(&spectrum, &AudioSpectrum::colorChanged);
    spectrum.setTint(QColor(200, 40, 90));
    EXPECT_EQ(spectrum.color(), QColor(200, 40, 90));

    write(keys::coloredSpectrogram, false);
    EXPECT_EQ(spectrum.color(), AudioSpectrum::neutralColor());
    spectrum.setTint(QColor(10, 200, 30));
    EXPECT_EQ(spectrum.color(), AudioSpectrum::neutralColor());

    write(keys::coloredSpectrogram, true);
    EXPECT_EQ(spectrum.color(), QColor(10, 200, 30));
    EXPECT_EQ(colours.count(), 4);
}

TEST(AudioSpectrumBars, EachBarStandsAtItsPitchScaledAboutTheMiddle)
{
    struct Case { int index; double scale; QRectF rect; };
    const Case cases[] = {
        {0, 1.0, QRectF(0, 0, 2, 14)},
        {1, 0.5, QRectF(4, 3.5, 2, 7)},
        {3, 0.35, QRectF(12, 14 * 0.325, 2, 14 * 0.35)},
        {2, 1.5, QRectF(8, 0, 2, 14)},   // never taller than the meter
        {2, -1, QRectF(8, 7, 2, 0)},     // nor below nothing
    };
    for (const Case& c : cases) {
        const QRectF r = AudioSpectrumBars::barRect(c.index, c.scale, AudioSpectrum::kHeight);
        EXPECT_NEAR(r.x(), c.rect.x(), 1e-9) << c.index << " " << c.scale;
        EXPECT_NEAR(r.y(), c.rect.y(), 1e-9) << c.index << " " << c.scale;
        EXPECT_NEAR(r.width(), c.rect.width(), 1e-9) << c.index << " " << c.scale;
        EXPECT_NEAR(r.height(), c.rect.height(), 1e-9) << c.index << " " << c.scale;
    }
}

TEST(AudioSpectrumBars, CellsCoverEveryHeightInEighthsOfADevicePixel)
{
    const double ratios[] = {1, 1.5, 2};
    const double scales[] = {0, 0.35, 0.5, 0.77, 1, 1.5, -1, std::nan("")};
    for (double dpr : ratios) {
        const double h = AudioSpectrum::kHeight;
        const int cells = AudioSpectrumBars::cellCount(h, dpr);
        EXPECT_EQ(AudioSpectrumBars::cellFor(1.0, h, dpr), cells - 1) << dpr;
        EXPECT_EQ(AudioSpectrumBars::cellFor(0.0, h, dpr), 0) << dpr;
        const double step = 1.0 / (h * dpr * AudioSpectrumBars::kStepsPerPixel);
        for (double s : scales) {
            const int cell = AudioSpectrumBars::cellFor(s, h, dpr);
            ASSERT_GE(cell, 0) << dpr << " " << s;
            ASSERT_LT(cell, cells) << dpr << " " << s;
            const double wanted = std::isfinite(s) ? std::clamp(s, 0.0, 1.0) : 0.0;
            EXPECT_NEAR(AudioSpectrumBars::cellScale(cell, h, dpr), wanted, step / 2 + 1e-9) << dpr << " " << s;
        }
        // Neighbouring cells never overlap and keep a clear pixel between them.
        const QRect a = AudioSpectrumBars::cellRect(3, h, dpr);
        const QRect b = AudioSpectrumBars::cellRect(4, h, dpr);
        EXPECT_EQ(b.x(), a.right() + 2) << dpr;
    }
}

TEST(AudioSpectrumBars, StripCellsHoldTheBarCentredAtTheirHeight)
{
    const double ratios[] = {1, 2};
    for (double dpr : ratios) {
        const double h = AudioSpectrum::kHeight;
        const QImage strip = AudioSpectrumBars::strip(QColor(200, 40, 90), h, dpr);
        const int cells = AudioSpectrumBars::cellCount(h, dpr);
        ASSERT_GE(strip.width(), AudioSpectrumBars::cellRect(cells - 1, h, dpr).right() + 1);
        for (int cell : {0, cells / 3, cells / 2, cells - 1}) {
            const QRect r = AudioSpectrumBars::cellRect(cell, h, dpr);
            double coverage = 0, moment = 0;
            for (int y = 0; y < strip.height(); ++y) {
                for (int x = r.x(); x <= r.right(); ++x) {
                    const double a = qAlpha(strip.pixel(x, y)) / 255.0;
                    coverage += a;
                    moment += a * (y + 0.5);
                }
                // Nothing spills into the clear pixel after the cell.
                EXPECT_EQ(qAlpha(strip.pixel(r.right() + 1, y)), 0) << dpr << " cell " << cell;
            }
            const double barPixels = AudioSpectrumBars::cellScale(cell, h, dpr) * h * dpr;
            // The rounded ends take a little less than a pixel row at each end.
            EXPECT_NEAR(coverage / r.width(), barPixels, 0.5 * dpr + 0.1) << dpr << " cell " << cell;
            if (coverage > 0)
                EXPECT_NEAR(moment / coverage, h * dpr / 2, 0.05) << dpr << " cell " << cell;
        }
    }
}

TEST_F(AudioSpectrumTest, BarsShowTheCellsOfTheMetersHeights)
{
    AudioSpectrum spectrum;
    spectrum.setPlaying(false);
    AudioSpectrumBars bars;
    bars.setSize(QSizeF(AudioSpectrum::kWidth, AudioSpectrum::kHeight));
    bars.setSpectrum(&spectrum);
    const int rest = AudioSpectrumBars::cellFor(0.35, AudioSpectrum::kHeight, 1);
    EXPECT_EQ(bars.shownCells(), QList<int>(AudioSpectrum::kBarCount, rest));

    spectrum.setRandomSource([] { return 1.0; });
    spectrum.setPlaying(true);
    clock.advance(0.3 + 3.0 / 24);   // three frames up towards full height
    const int halfway = AudioSpectrumBars::cellFor(0.35 + 0.65 * (3.0 / 24) / 0.3, AudioSpectrum::kHeight, 1);
    EXPECT_EQ(bars.shownCells(), QList<int>(AudioSpectrum::kBarCount, halfway));
}

TEST_F(AudioSpectrumTest, BarsDrawnInAWindowFollowTheirHeights)
{
    BarsInAWindow shown;
    QQuickWindow& window = shown.window;
    AudioSpectrum& spectrum = shown.spectrum;
    AudioSpectrumBars* bars = shown.bars;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Rows (in points) where the middle of the first bar is lit.
    auto litRows = [](const QImage& image) {
        const double dpr = image.width() / 40.0;
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            lit += qGray(image.pixel(int((4 + 1) * dpr), y)) > 127 ? 1 : 0;
        return lit / dpr;
    };
    EXPECT_NEAR(litRows(window.grabWindow()), 14 * 0.35, 1.5);

    // The next frames draw the new heights, not only the first one.
    spectrum.setRandomSource([] { return 1.0; });
    spectrum.setPlaying(true);
    clock.advance(0.3 + 0.3 + 2.0 / 24);
    EXPECT_NEAR(litRows(window.grabWindow()), 14, 1.5);
    spectrum.setPlaying(false);
    EXPECT_NEAR(litRows(window.grabWindow()), 14 * 0.35, 1.5);
}

TEST_F(AudioSpectrumTest, BarsMakeNoImagePerFrameAndMoveOnScreen)
{
    BarsInAWindow shown;
    QQuickWindow& window = shown.window;
    AudioSpectrum& spectrum = shown.spectrum;
    AudioSpectrumBars* bars = shown.bars;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Rows (in points) where the middle of the first bar is lit, as the window shows it on
    // the screen (its own frames, not a picture rendered anew).
    auto litRowsOnScreen = [&window] {
        const QImage image = window.screen()->grabWindow(window.winId()).toImage();
        const double dpr = image.width() / 40.0;
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            lit += qGray(image.pixel(int((4 + 1) * dpr), y)) > 127 ? 1 : 0;
        return lit / dpr;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(litRowsOnScreen() - 14 * 0.35) <= 1.5; }));
    const int madeAtRest = bars->imagesMade();
    EXPECT_EQ(madeAtRest, 1);

    // Frame after frame up to full height and back down: every frame shows other cells,
    // and none makes an image.
    spectrum.setRandomSource(sequence({1.0, 0.0}));
    spectrum.setPlaying(true);
    QList<int> seen;
    for (int frame = 0; frame < 20; ++frame) {
        clock.advance(1.0 / AudioSpectrum::kFrameRate);
        window.grabWindow();
        if (seen.isEmpty() || seen.last() != bars->shownCells().value(0))
            seen.append(bars->shownCells().value(0));
    }
    EXPECT_GE(seen.size(), 10);
    EXPECT_EQ(bars->imagesMade(), madeAtRest);

    // The window's own frames follow: full height, then rest again.
    spectrum.setRandomSource([] { return 1.0; });
    clock.advance(0.6);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(litRowsOnScreen() - 14) <= 1.5; }));
    spectrum.setPlaying(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(litRowsOnScreen() - 14 * 0.35) <= 1.5; }));
    EXPECT_EQ(bars->imagesMade(), madeAtRest);

    // A new colour is a new strip, once.
    spectrum.setTint(Qt::red);
    window.grabWindow();
    EXPECT_EQ(bars->imagesMade(), madeAtRest + 1);
}
