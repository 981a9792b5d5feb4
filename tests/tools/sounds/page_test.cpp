/*
 * Checks the sounds page from the arithmetic of its dot meters up to the meters as drawn and used.
 * The geometry tests turn points into levels and levels into dots without a window. The fixture's
 * tests drive the page model and look at the result in the store or in the tiles, with a fake
 * audio stream and a virtual clock in place of sound and time. The meter tests paint into images
 * and send mouse and key events. Where a meter shimmers, a local AnimationBeat is made the shared
 * one first, and the meter must be gone before it is taken away.
 */
#include "tools/sounds/SoundsPageModel.h"

#include "TestSupport.h"
#include "support/FakeAmbientAudioStream.h"
#include "tools/sounds/DotMeter.h"
#include "tools/sounds/DotMeterGeometry.h"
#include "tools/sounds/SoundStore.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <cmath>

using namespace tindral;

namespace {

// Gives the store a click player without sounds, so these tests write no click files and play
// nothing.
class NoClicks : public KeyClickPlayer {
public:
    int count() const override { return 0; }
    void play(int, double) override {}
};

class SoundsPageTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes up first. The store then gets the address of the fake stream, and
        // the page a reference to the store.
        test::ShellFixture::SetUp();
        sounds = std::make_unique<SoundStore>(&stream, std::make_unique<NoClicks>());
        page = std::make_unique<SoundsPageModel>(*sounds);
    }
    void TearDown() override
    {
        // Taken down in the opposite order: the page refers to the store, and the store to the
        // stream, so each goes before what it uses.
        page.reset();
        sounds.reset();
        test::ShellFixture::TearDown();
    }
    QVariant tile(int row, int role) const { return page->tiles()->data(page->tiles()->index(row), role); }
    bool presetCurrent(int i) const { return page->presets().at(i).toMap().value(QStringLiteral("current")).toBool(); }

    // Declared before the store that keeps using it, so it is also destroyed after it.
    test::FakeAmbientAudioStream stream;
    std::unique_ptr<SoundStore> sounds;
    std::unique_ptr<SoundsPageModel> page;
};

} // namespace

TEST(DotMeterGeometry, MasterMeterPointsToLevels)
{
    const DotMeterGrid g = dotMeterGrid(16, 1, 128, 10);
    // 128 points over 16 columns make cells of 8. One row of 8 in a height of 10 leaves 1 point
    // above and below, hence y0.
    EXPECT_DOUBLE_EQ(g.cell, 8);
    EXPECT_DOUBLE_EQ(g.x0, 0);
    EXPECT_DOUBLE_EQ(g.y0, 1);
    EXPECT_NEAR(g.dot, 5.6, 1e-12);
    struct Case {
        double x, y, level;
    };
    // A point counts the dots up to and including its own: x = 64.5 lies in column 8, so 9 of 16.
    // Only left of the grid is the level 0; past the right end it stays 1, and a y outside takes
    // the nearest row.
    const Case cases[] = {
        {0, 5, 1.0 / 16}, {7.99, 5, 1.0 / 16}, {8, 5, 2.0 / 16}, {64.5, -40, 9.0 / 16},
        {120, 5, 1.0},    {500, 90, 1.0},      {-0.01, 5, 0.0},  {-300, 5, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(dotMeterLevelAt(g, c.x, c.y).value(), c.level) << c.x << "," << c.y;
    // Without a width there are no cells to hit, so there is no level at all, which differs from a
    // level of 0.
    EXPECT_FALSE(dotMeterLevelAt(dotMeterGrid(16, 1, 0, 10), 3, 3).has_value());
}

TEST(DotMeterGeometry, TileMeterRowsCountFromTheTop)
{
    const DotMeterGrid g = dotMeterGrid(12, 4, 120, 42);
    const double cell = 10;
    ASSERT_DOUBLE_EQ(g.cell, cell);
    const QPointF first = g.centre(0);
    EXPECT_NEAR(dotMeterLevelAt(g, first.x(), first.y()).value(), 1.0 / 48, 1e-12);
    const QPointF secondRow = g.centre(12);
    EXPECT_NEAR(dotMeterLevelAt(g, secondRow.x(), secondRow.y()).value(), 13.0 / 48, 1e-12);
    // Left of a row means none of its dots but all those of the rows above: 12 in the second row,
    // 0 in the first.
    EXPECT_NEAR(dotMeterLevelAt(g, g.x0 - 1, secondRow.y()).value(), 12.0 / 48, 1e-12);
    EXPECT_NEAR(dotMeterLevelAt(g, g.x0 - 1, first.y()).value(), 0.0, 1e-12);
    // The four rows end at y = 41, so 41.9 is in the margin below and counts as the last row: 36
    // dots above it and the first of its own.
    EXPECT_NEAR(dotMeterLevelAt(g, g.x0 + 5, 41.9).value(), 37.0 / 48, 1e-12) << "bottom row";
}

TEST(DotMeterGeometry, PictureOfALevel)
{
    const DotMeterGrid g = dotMeterGrid(12, 4, 120, 40);
    const DotMeterPicture p = dotMeterPicture(g, 0.6, false, 0);
    // 0.6 of 48 dots is 28.8: 28 full dots and a 29th lit to 0.8, drawn smaller and fainter.
    ASSERT_EQ(p.lit.size(), 29);
    for (int i = 0; i < 28; ++i) {
        EXPECT_DOUBLE_EQ(p.lit[i].diameter, g.dot);
        EXPECT_DOUBLE_EQ(p.lit[i].opacity, 1.0);
    }
    EXPECT_NEAR(p.lit[28].diameter, 0.89 * g.dot, 1e-9);
    EXPECT_NEAR(p.lit[28].opacity, 0.8, 1e-9);
    // The partly lit dot is in both lists, since its track shows around it. So 29 lit and 20
    // tracks come to one more than the 48 dots.
    EXPECT_EQ(p.tracks.size(), 20);
    EXPECT_EQ(p.tracks.first(), g.centre(28));

    struct Case {
        double fill;
        int lit, tracks;
    };
    // Levels outside 0 to 1 are drawn as the nearest end, and NaN as empty.
    for (const Case& c : {Case{0, 0, 48}, Case{-0.2, 0, 48}, Case{1, 48, 0}, Case{1.7, 48, 0}, Case{NAN, 0, 48}}) {
        const DotMeterPicture q = dotMeterPicture(g, c.fill, false, 0);
        EXPECT_EQ(q.lit.size(), c.lit) << c.fill;
        EXPECT_EQ(q.tracks.size(), c.tracks) << c.fill;
    }

    // The shimmer: a wave between 0.56 and 1 along the lit dots.
    const DotMeterPicture playing = dotMeterPicture(g, 0.6, true, 10);
    // Each dot lags the one before it by 0.38 in phase, which makes the wave run along the meter.
    // The partly lit dot has its own 0.8 multiplied in.
    EXPECT_NEAR(playing.lit[3].opacity, 0.78 + 0.22 * std::sin(2.4 * 10 - 0.38 * 3), 1e-12);
    EXPECT_NEAR(playing.lit[28].opacity, 0.8 * (0.78 + 0.22 * std::sin(2.4 * 10 - 0.38 * 28)), 1e-12);
}

// The page's first-time work (the store, whose clicks connect to the sound server as they are
// made, and the page's bindings) is done in idle time after start, as the page host prepares
// the pages marked for it, not in its first opening; its type is loaded ahead as well.
TEST(SoundsPage, StatusAndPercents)
{
    // The order of the answers: nothing on comes before muted, and muted before a missing output.
    // The other flags are set here to show that they lose.
    EXPECT_EQ(soundsStatusText(0, true, true), QStringLiteral("Off"));
    EXPECT_EQ(soundsStatusText(2, true, true), QStringLiteral("Muted"));
    EXPECT_EQ(soundsStatusText(2, false, true), QStringLiteral("No audio output"));
    EXPECT_EQ(soundsStatusText(1, false, false), QStringLiteral("1 playing"));
    EXPECT_EQ(soundsStatusText(3, false, false), QStringLiteral("3 playing"));
    // Halves round up, 37.5 to 38, while 56.25 falls to 56. Values that are not finite give 0
    // rather than an undefined conversion to int.
    EXPECT_EQ(soundPercent(0.375), 38);
    EXPECT_EQ(soundPercent(0.6), 60);
    EXPECT_EQ(soundPercent(0.5625), 56);
    EXPECT_EQ(soundPercent(NAN), 0);
    EXPECT_EQ(soundPercent(INFINITY), 0);
}

TEST_F(SoundsPageTest, NothingOnThenMutedThenNoOutput)
{
    EXPECT_EQ(page->statusText(), QStringLiteral("Off"));
    EXPECT_FALSE(page->statusLive());
    EXPECT_FALSE(page->anyOn());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(tile(i, SoundTilesModel::ValueTextRole).toString(), QStringLiteral("Off"));
        EXPECT_EQ(tile(i, SoundTilesModel::MeterFillRole).toDouble(), 0.0);
        EXPECT_EQ(tile(i, SoundTilesModel::AccessibleValueRole).toString(), QStringLiteral("Off"));
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(presetCurrent(i));

    page->toggle(0);
    EXPECT_EQ(page->statusText(), QStringLiteral("1 playing"));
    // A sound never adjusted before comes on at 0.6.
    EXPECT_EQ(tile(0, SoundTilesModel::ValueTextRole).toString(), QStringLiteral("60%"));
    EXPECT_EQ(tile(0, SoundTilesModel::AccessibleValueRole).toString(), QStringLiteral("On, 60 percent"));
    EXPECT_DOUBLE_EQ(tile(0, SoundTilesModel::MeterFillRole).toDouble(), 0.6);
    page->toggle(3);
    sounds->setMuted(true);
    EXPECT_EQ(page->statusText(), QStringLiteral("Muted"));
    EXPECT_FALSE(page->statusLive());
    // Muting stops the playing but keeps the sound on, so lifting it restores the same mix.
    EXPECT_FALSE(tile(0, SoundTilesModel::PlayingRole).toBool());
    EXPECT_TRUE(tile(0, SoundTilesModel::OnRole).toBool());
    EXPECT_EQ(page->speakerSymbol(), QStringLiteral("speaker.slash.fill"));

    sounds->setMuted(false);
    stream.running = false;   // the sound server went away
    stream.failStarts = true;
    // A level change makes the store try the stream again. With starts failing, that brings up the
    // missing output; the new level is kept all the same, as the 38% below shows.
    page->setLevel(3, 0.375);
    EXPECT_EQ(page->statusText(), QStringLiteral("No audio output"));
    EXPECT_FALSE(page->statusLive());
    EXPECT_EQ(tile(3, SoundTilesModel::ValueTextRole).toString(), QStringLiteral("38%"));
    stream.failStarts = false;
    // The next level change finds the stream willing to start, and both sounds are back without
    // being switched on again.
    page->setLevel(3, 0.5);
    EXPECT_EQ(page->statusText(), QStringLiteral("2 playing"));
    EXPECT_TRUE(page->statusLive());
}

TEST_F(SoundsPageTest, PresetsReplaceTheMixAndStayCurrentThroughLevelChanges)
{
    // Neither sound belongs to the first preset, so both levels must come through it unchanged.
    // The tile switched on next shows that a preset replaces the mix instead of adding to it.
    sounds->setLevel(AmbientSound::wind, 0.3);
    sounds->setLevel(AmbientSound::fan, 0.7);
    page->toggle(0);
    page->applyPreset(0);   // Focus
    EXPECT_EQ(sounds->active(), (std::set<AmbientSound>{AmbientSound::rain, AmbientSound::brown}));
    EXPECT_DOUBLE_EQ(sounds->level(AmbientSound::brown), 0.55);
    EXPECT_DOUBLE_EQ(sounds->level(AmbientSound::rain), 0.35);
    EXPECT_DOUBLE_EQ(sounds->level(AmbientSound::wind), 0.3);
    EXPECT_DOUBLE_EQ(sounds->level(AmbientSound::fan), 0.7);
    EXPECT_TRUE(presetCurrent(0));
    EXPECT_FALSE(presetCurrent(1));
    // Whether a preset is current depends on which sounds are on, not on how loud they are.
    page->setLevel(0, 0.9);
    EXPECT_TRUE(presetCurrent(0)) << "a level change keeps the preset";
    page->toggle(2);
    EXPECT_FALSE(presetCurrent(0)) << "an extra sound does not";

    page->applyPreset(2);   // Sleep
    EXPECT_EQ(sounds->active(), (std::set<AmbientSound>{AmbientSound::waves, AmbientSound::fan}));
    EXPECT_TRUE(presetCurrent(2));
    page->stopAll();
    EXPECT_FALSE(page->anyOn());
    // The third preset has overwritten the 0.7 set at the start, and stopping keeps its 0.35.
    EXPECT_DOUBLE_EQ(sounds->level(AmbientSound::fan), 0.35) << "levels stay";
    // The stream may run on for a moment after the last sound is stopped, so it is checked only
    // after 0.6 seconds of virtual time.
    clock.advance(0.6);
    EXPECT_FALSE(stream.running);
}

TEST_F(SoundsPageTest, AccessibleStepsAndTheMaster)
{
    // A sound that is off steps up from 0, whatever level it has stored, so the first step gives
    // 0.1. The step down from there reaches 0 and switches it off.
    page->increase(1);
    EXPECT_TRUE(sounds->isOn(AmbientSound::waves));
    EXPECT_NEAR(sounds->level(AmbientSound::waves), 0.1, 1e-12);
    page->decrease(1);
    EXPECT_FALSE(sounds->isOn(AmbientSound::waves));
    page->setLevel(4, 0.95);
    // 0.95 and a step of 0.1 would pass the end; the level stops at 1.
    page->increase(4);
    EXPECT_DOUBLE_EQ(sounds->level(AmbientSound::fan), 1.0);

    page->setMaster(9.0 / 16);
    EXPECT_EQ(page->masterText(), QStringLiteral("56%"));
    EXPECT_DOUBLE_EQ(page->master(), 0.5625);
}

// A shimmering meter draws again only what changes: its tracks are drawn once while the
// level stays, each frame lays down the lit dots at their brightness, and the picture is
// the same dots as drawn one by one.
TEST_F(SoundsPageTest, AShimmeringMeterKeepsItsTracks)
{
    AnimationBeat beat;
    // The beat is a local object, so the inner block destroys the meter before the shared pointer
    // is cleared and the beat goes.
    AnimationBeat::setShared(&beat);
    {
        QQuickWindow window;
        DotMeter meter(window.contentItem());
        meter.setSize({128, 42});
        meter.setColumns(12);
        meter.setRows(4);
        meter.setTint(QColor(0x30, 0xd1, 0x58));
        meter.setFill(0.6);
        meter.setPlaying(true);
        // The counter belongs to the class and has run on through earlier meters, so only the
        // difference counts. It may be 0 when tracks of this size and colour exist already.
        const int tracksBefore = DotMeter::tracksPicturesDrawn();
        QImage frame(128, 42, QImage::Format_ARGB32_Premultiplied);
        const auto draw = [&] {
            frame.fill(Qt::black);
            QPainter painter(&frame);
            meter.paint(&painter);
        };
        QList<QRgb> litPixels;
        for (int i = 0; i < 10; ++i) {
            // Virtual time moves on by one frame, so each painting sees the wave at another place.
            clock.advance(1.0 / DotMeter::kShimmerRate);
            draw();
            litPixels << frame.pixel(meter.grid().centre(0).toPoint());
        }
        EXPECT_LE(DotMeter::tracksPicturesDrawn() - tracksBefore, 1);
        EXPECT_NE(litPixels.first(), litPixels.last()) << "the lit dots shimmer";
        // A lit dot is the tint at its brightness; an unlit one a faint track.
        const QColor lit = frame.pixelColor(meter.grid().centre(0).toPoint());
        EXPECT_GT(lit.green(), 150);
        // Dot 47 is the last of the 48, well past the 28.8 that are lit at 0.6, so its pixel shows
        // the track alone on black.
        const QColor track = frame.pixelColor(meter.grid().centre(47).toPoint());
        EXPECT_LT(track.green(), 40);
        EXPECT_GT(track.green(), 5);
        if (const QByteArray folder = qgetenv("TINDRAL_PAGE_SHOT"); !folder.isEmpty())
            frame.scaled(512, 168).save(QString::fromLocal8Bit(folder) + QStringLiteral("/meter.png"));
        // Now only 14.4 dots are lit, so more tracks show than before, yet no new picture of them
        // may be made.
        meter.setFill(0.3);
        draw();
        EXPECT_LE(DotMeter::tracksPicturesDrawn() - tracksBefore, 1) << "a new level lays down part of the same tracks";
        meter.setPlaying(false);
    }
    AnimationBeat::setShared(nullptr);
}

// A level animating in steps the lit dots one by one: the tracks are drawn once for the
// meters of a size and colour, and at every level the frame shows the tracks of exactly the dots not fully lit, as
// drawing those tracks alone gives, pixel for pixel, at one and two device pixels a point.
TEST_F(SoundsPageTest, ALevelAnimatingInDrawsTheTracksOnce)
{
    struct Case {
        int columns, rows;
        QSizeF size;
        qreal dpr;
    };
    const Case cases[] = {{12, 4, {128, 42}, 1}, {12, 4, {128, 42}, 2}, {16, 1, {128, 10}, 1}, {16, 1, {128, 10}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " at " << c.dpr);
        QQuickWindow window;
        DotMeter meter(window.contentItem());
        meter.setSize(c.size);
        meter.setColumns(c.columns);
        meter.setRows(c.rows);
        meter.setTint(QColor(0, 0, 0, 0));   // the lit dots leave no mark: only the tracks are compared
        meter.setTrackColor(Qt::white);
        // Pixels are points times the ratio: 128 by 42 becomes 256 by 84 at 2. The ratio is also
        // set on each image, so the painting code keeps working in points.
        const QSize pixels = (c.size * c.dpr).toSize();
        const auto blank = [&] {
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.dpr);
            image.fill(Qt::black);
            return image;
        };
        const int tracksBefore = DotMeter::tracksPicturesDrawn();
        // Four steps a dot, 192 for a tile and 64 for the master, take each dot through quarter,
        // half, three quarters and full. At step 5 of a tile 1.25 dots are lit: the first track
        // has gone and the second is still there.
        const int steps = 4 * c.columns * c.rows;
        for (int step = 0; step <= steps; ++step) {
            const double fill = double(step) / steps;
            meter.setFill(fill);
            QImage frame = blank();
            {
                // The painter has to end before the image is compared, hence the block.
                QPainter painter(&frame);
                meter.paint(&painter);
            }
            // The reference is drawn on a transparent image and then laid on black in one go.
            // Blending the dots straight onto black could round their edges differently and fail
            // the exact comparison.
            QImage tracks(pixels, QImage::Format_ARGB32_Premultiplied);
            tracks.setDevicePixelRatio(c.dpr);
            tracks.fill(Qt::transparent);
            {
                QPainter tp(&tracks);
                tp.setRenderHint(QPainter::Antialiasing);
                tp.setPen(Qt::NoPen);
                QPainterPath path;
                path.setFillRule(Qt::WindingFill);
                const DotMeterGrid g = meter.grid();
                for (const QPointF& centre : dotMeterPicture(g, fill, false, 0).tracks)
                    path.addEllipse(centre, g.dot / 2, g.dot / 2);
                tp.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.08f));
            }
            QImage expected = blank();
            {
                QPainter painter(&expected);
                painter.drawImage(QRectF(QPointF(0, 0), c.size), tracks);
            }
            ASSERT_EQ(frame, expected) << "at level " << fill;
        }
        EXPECT_LE(DotMeter::tracksPicturesDrawn() - tracksBefore, 1);
        // Another meter of the same size and colour (the page's tiles) draws none of its own.
        const int drawn = DotMeter::tracksPicturesDrawn();
        // The twin has neither the tint nor the level of the first meter, so neither may decide
        // whether a tracks picture can be shared.
        DotMeter twin(window.contentItem());
        twin.setSize(c.size);
        twin.setColumns(c.columns);
        twin.setRows(c.rows);
        twin.setTrackColor(Qt::white);
        QImage frame = blank();
        QPainter painter(&frame);
        twin.paint(&painter);
        EXPECT_EQ(DotMeter::tracksPicturesDrawn(), drawn);
    }
}

TEST_F(SoundsPageTest, AMeterShimmersOnTheBeatOnlyWhilePlayingAndShown)
{
    AnimationBeat beat;
    AnimationBeat::setShared(&beat);
    {
        QQuickWindow window;
        DotMeter meter(window.contentItem());
        meter.setSize({120, 42});
        meter.setColumns(12);
        meter.setRows(4);
        meter.setFill(0.6);
        // A level alone does not make a meter shimmer, and a meter at rest is no member of the
        // beat.
        EXPECT_FALSE(meter.shimmering());
        EXPECT_EQ(beat.memberCount(), 0);
        meter.setPlaying(true);
        EXPECT_TRUE(meter.shimmering());
        EXPECT_EQ(beat.rate(), DotMeter::kShimmerRate);
        EXPECT_LE(beat.rate(), 20) << "the slow wave is drawn 20 times a second at most";
        meter.setVisible(false);
        EXPECT_FALSE(meter.shimmering()) << "a hidden meter takes no frames";
        meter.setVisible(true);
        EXPECT_TRUE(meter.shimmering());
        meter.setPlaying(false);
        EXPECT_FALSE(meter.shimmering());
        // Leaving the beat need not take effect at once, so the members are counted after a little
        // virtual time.
        clock.advance(0.1);
        EXPECT_EQ(beat.memberCount(), 0);

        // A press on the third dot of the second row reports 15/48; a drag off the left end
        // of the top row, 0.
        QList<double> set;
        QObject::connect(&meter, &DotMeter::levelSet, [&](double v) { set.append(v); });
        // Dot 14 is column 2 of row 1: the 12 dots above and 3 in its own row make 15.
        const QPointF dot = meter.grid().centre(14);
        QMouseEvent press(QEvent::MouseButtonPress, dot, meter.mapToScene(dot), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&meter, &press);
        EXPECT_TRUE(meter.pressed());
        const QPointF off(-20, 2);
        // A move names no button of its own; the held left button stands in the set of pressed
        // ones, which is what makes it a drag.
        QMouseEvent move(QEvent::MouseMove, off, meter.mapToScene(off), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&meter, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, off, meter.mapToScene(off), Qt::LeftButton, {}, {});
        QCoreApplication::sendEvent(&meter, &release);
        EXPECT_FALSE(meter.pressed());
        // The press and the move report one level each; the release ends the drag without a third.
        ASSERT_EQ(set.size(), 2);
        EXPECT_NEAR(set[0], 15.0 / 48, 1e-12);
        EXPECT_EQ(set[1], 0.0);
    }
    AnimationBeat::setShared(nullptr);
}

TEST_F(SoundsPageTest, APressedMeterTakesTheArrowKeysADotAtATime)
{
    QQuickWindow window;
    window.resize(200, 50);
    // Keys are sent to the window, which hands them to the item with the focus, so this test needs
    // a window that is shown.
    window.show();
    DotMeter meter(window.contentItem());
    meter.setSize({128, 10});
    meter.setColumns(16);
    meter.setRows(1);
    QList<double> set;
    QObject::connect(&meter, &DotMeter::levelSet, [&](double v) {
        set.append(v);
        // The next key steps from the meter's fill, so without this each arrow would start from
        // the same old level.
        meter.setFill(v);   // as the page's model hands the level back
    });
    // Before a press the keys are not the meter's.
    QKeyEvent early(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &early);
    EXPECT_TRUE(set.isEmpty());

    const QPointF dot = meter.grid().centre(7);
    QMouseEvent press(QEvent::MouseButtonPress, dot, meter.mapToScene(dot), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&meter, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, dot, meter.mapToScene(dot), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(&meter, &release);
    ASSERT_EQ(set.size(), 1);
    EXPECT_DOUBLE_EQ(set.last(), 8.0 / 16);
    // The press gave the meter the focus, and the release has not taken it away, so the keys below
    // reach it.
    EXPECT_TRUE(meter.hasActiveFocus());

    struct Case {
        Qt::Key key;
        double level;
    };
    // Right and Up add a dot, Left and Down take one away, End and Home go to the ends. The order
    // matters, since each case starts at the level of the one before; the second Right and the
    // last Left try to pass an end.
    const Case cases[] = {{Qt::Key_Right, 9.0 / 16}, {Qt::Key_Up, 10.0 / 16}, {Qt::Key_Left, 9.0 / 16},
                          {Qt::Key_Down, 8.0 / 16},  {Qt::Key_End, 1.0},       {Qt::Key_Right, 1.0},
                          {Qt::Key_Home, 0.0},       {Qt::Key_Left, 0.0}};
    for (const Case& c : cases) {
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &key);
        EXPECT_DOUBLE_EQ(set.last(), c.level) << c.key;
    }
    // One report for the press and one for each key, including the two that could not move the
    // level any further.
    EXPECT_EQ(set.size(), 1 + int(std::size(cases)));
}
