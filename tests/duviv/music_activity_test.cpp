/*
 * Checks the music activity of the closed notch from the arithmetic up to the pixels. Colour
 * rescaling and the layout functions are tested first as plain calculations; then a model is read
 * over the shared now-playing state, and last the notch's content is drawn in a window and its
 * pixels are counted. The rendered tests repeat sums from the layout tests, so a change to a width
 * or margin has to be made in both places. The now-playing state belongs to a shared manager, so
 * the fixture saves the track and artwork before a test and puts them back afterwards.
 */
#include "ContentViewFixture.h"

#include "duviv/ClosedNotchModel.h"
#include "duviv/MusicLiveActivityArtwork.h"
#include "duviv/MusicLiveActivityModel.h"
#include "duviv/DuvivSettings.h"
#include "media/MediaSettings.h"
#include "shell/SymbolImageProvider.h"
#include "media/ColorLuminance.h"
#include "media/MusicManager.h"

#include <QDir>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include "support/QtWaits.h"
#include <memory>

using namespace tindral;
using namespace tindral::musicactivity;

// ---- colour at a luminance --------------------------------------------------------------

TEST(ColorLuminance, RescalesToTheLuminanceCapsChannelsAndKeepsAlpha)
{
    // Each row is a colour and the luminance asked for. All of them can reach their target without
    // a channel hitting its limit; colours that cannot are handled after the loop.
    struct Row {
        const char* what;
        QColor in;
        double target;
    };
    const Row rows[] = {
        {"mid grey up", QColor::fromRgbF(0.5f, 0.5f, 0.5f), 0.6},
        {"dark olive up, no channel capped", QColor::fromRgbF(0.1f, 0.2f, 0.05f), 0.6},
        {"white down", QColor(Qt::white), 0.6},
        {"half-transparent green", QColor::fromRgbF(0.1f, 0.6f, 0.2f, 0.3f), 0.6},
        {"to zero", QColor::fromRgbF(0.4f, 0.3f, 0.2f), 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QColor out = withLuminance(r.in, r.target);
        // The tolerance leaves room for the rounding of channels when a colour is stored.
        EXPECT_NEAR(relativeLuminance(out), std::clamp(r.target, 0.0, 1.0), 2e-3);
        for (float c : {out.redF(), out.greenF(), out.blueF()}) {
            EXPECT_LE(c, 1.0f);
            EXPECT_GE(c, 0.0f);
        }
        // The transparent row starts with alpha 0.3 and must keep it: rescaling works on the
        // colour channels alone.
        EXPECT_NEAR(out.alphaF(), r.in.alphaF(), 1e-3);
    }

    // Without capping the hue is kept: every channel grows by the same factor.
    const QColor olive = withLuminance(QColor::fromRgbF(0.1f, 0.2f, 0.05f), 0.6);
    // The input has green at twice red and red at twice blue, so both ratios must still be 2 after
    // scaling.
    EXPECT_NEAR(olive.greenF() / olive.redF(), 2.0, 1e-2);
    EXPECT_NEAR(olive.redF() / olive.blueF(), 2.0, 1e-2);
    // A capped channel stays at 1 and the colour stays short of the target, hue kept.
    const QColor red = withLuminance(QColor::fromRgbF(1, 0, 0), 0.6);
    EXPECT_FLOAT_EQ(red.redF(), 1.0f);
    EXPECT_FLOAT_EQ(red.greenF(), 0.0f);
    const QColor blue = withLuminance(QColor::fromRgbF(0.1f, 0.1f, 0.5f), 0.6);
    // Blue is the largest channel and reaches its limit first. Red and green started equal and
    // stay equal, and the result is darker than asked for rather than shifted towards white.
    EXPECT_FLOAT_EQ(blue.blueF(), 1.0f);
    EXPECT_LT(relativeLuminance(blue), 0.6);
    EXPECT_NEAR(blue.redF(), blue.greenF(), 1e-3);
    // Pure green yields the weight of the green channel itself, which pins the scale that the
    // other expectations rest on.
    EXPECT_NEAR(relativeLuminance(QColor::fromRgbF(0, 1, 0)), 0.7152, 1e-6);
    // Black has nothing to scale: it comes back unchanged.
    EXPECT_EQ(withLuminance(QColor(Qt::black), 0.6), QColor(Qt::black));
}

// ---- layout ----------------------------------------------------------------------------------

TEST(MusicActivityLayout, WidthsAtHeightZeroAndThirtyTwo)
{
    // The closed notch's width. The standard form has 140 points on either side of a middle that
    // is 6 narrower than the notch: 140 + 179 + 140 = 459. A side holds 22 points of spacing, the
    // artwork and the title, so at height 32 the row is 44 high, the artwork 44 - 14 = 30 and the
    // title 140 - 22 - 30 = 88. At height 0 the artwork would be 12 - 14 and stops at 0.
    const double W = 185;
    // H = 0: Hs 12, artwork side 0, title slot 140 − 22.
    EXPECT_EQ(standardLayout(W, 0), (StandardLayout{12, 0, 118, 140, 179, 459}));
    // H = 32: Hs 44, artwork side 30, title slot 88.
    EXPECT_EQ(standardLayout(W, 32), (StandardLayout{44, 30, 88, 140, 179, 459}));

    // The third argument is the swipe, and half of it is added to the square. The square is the
    // height less 12 plus that half, but at least 0. At height 0 a swipe of 10 gives -12 + 5, so
    // 0, and a swipe of 30 gives -12 + 15 = 3.
    const InlineLayout flat = inlineLayout(W, 0, 0);
    EXPECT_EQ(flat.artworkSide, 0);
    EXPECT_EQ(flat.squareWidth, 0);
    EXPECT_EQ(flat.middleWidth, 380);
    EXPECT_EQ(flat.width, 396);
    EXPECT_EQ(inlineLayout(W, 0, 10).squareWidth, 0);
    EXPECT_EQ(inlineLayout(W, 0, 30).squareWidth, 3);   // a long swipe widens it

    // At height 32 the square starts at 20, a swipe of 8 makes it 24, and a swipe of -100 would
    // give -30 and stops at 0. The artist gets what is left of the middle: 380 - 100 - 185 - 16 =
    // 79. With a notch 400 wide that would be negative, so it also stops at 0.
    const InlineLayout tall = inlineLayout(W, 32, 0);
    EXPECT_EQ(tall.height, 32);
    EXPECT_EQ(tall.artworkSide, 20);
    EXPECT_EQ(tall.squareWidth, 20);
    EXPECT_EQ(tall.width, 20 + 8 + 380 + 8 + 20);
    EXPECT_EQ(tall.artistWidth, 380 - 100 - 185 - 16);
    EXPECT_EQ(inlineLayout(W, 32, 8).squareWidth, 24);
    EXPECT_EQ(inlineLayout(W, 32, -100).squareWidth, 0);   // never negative
    EXPECT_EQ(inlineLayout(400, 32, 0).artistWidth, 0);
}

TEST(MusicActivityLayout, ArtworkFillCropsAboutTheCentre)
{
    // The result is the part of the source to draw, in source pixels. A 200 × 100 picture for a
    // square target is limited by its height, so a 100 × 100 piece is taken, starting at (200 -
    // 100) / 2 = 50. A tall picture is cut the same way from top and bottom, and a square one is
    // used whole.
    EXPECT_EQ(MusicLiveActivityArtwork::fillSourceRect(QSizeF(200, 100), QSizeF(30, 30)), QRectF(50, 0, 100, 100));
    EXPECT_EQ(MusicLiveActivityArtwork::fillSourceRect(QSizeF(100, 300), QSizeF(30, 30)), QRectF(0, 100, 100, 100));
    EXPECT_EQ(MusicLiveActivityArtwork::fillSourceRect(QSizeF(64, 64), QSizeF(30, 30)), QRectF(0, 0, 64, 64));
}

// ---- the model over the now-playing state -------------------------------------------------

class MusicActivityTest : public tindral::test::ContentViewFixture {
protected:
    void SetUp() override
    {
        ContentViewFixture::SetUp();
        MusicManager& music = MusicManager::shared();
        // The manager outlives a single test, so its track, artwork and colour are kept here and
        // written back in TearDown, before the base is taken down.
        saved = {music.songTitle(), music.artistName(), music.albumArt(), music.avgColor()};
        clock.runPending();   // the view model derives whether the closed notch hides
        // A hidden closed notch would have nothing to draw, and the tests below would then fail
        // for a reason unrelated to music.
        ASSERT_FALSE(vm->hideOnClosed());
    }
    void TearDown() override
    {
        MusicManager& music = MusicManager::shared();
        music.setTrack(saved.title, saved.artist);
        music.setAlbumArt(saved.art, saved.color);
        ContentViewFixture::TearDown();
    }

    // An artwork of two halves, red on the left and blue on the right.
    static QImage artwork()
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.fillRect(0, 0, 32, 64, QColor(220, 30, 30));
        p.fillRect(32, 0, 32, 64, QColor(30, 60, 220));
        return image;
    }

    void play(const QString& title, const QString& artist, const QColor& avg)
    {
        // Fills the shared state the way a playing track would. Title and artwork alone are not
        // the whole of it: the player is also marked as not idle and as playing, which the tests
        // read back through isPlaying and the "music" row.
        MusicManager& music = MusicManager::shared();
        music.setTrack(title, artist);
        music.setAlbumArt(artwork(), avg);
        music.setPlayerIdle(false);
        music.setPlaying(true);
    }

    // What SetUp found in the manager, held until TearDown.
    struct Saved {
        QString title;
        QString artist;
        QImage art;
        QColor color;
    } saved;
};

TEST_F(MusicActivityTest, TintsFollowTheArtworkColourAndTheSettings)
{
    const QColor avg(60, 90, 120);   // rescales to luminance 0.6 without a capped channel
    play(QStringLiteral("Song"), QStringLiteral("Band"), avg);
    // Made after play, so the first checks cover the state a model picks up when it is created;
    // the settings written later cover updates to a model that already exists.
    MusicLiveActivityModel model;
    QSignalSpy style(&model, &MusicLiveActivityModel::styleChanged);
    EXPECT_EQ(model.songTitle(), "Song");
    EXPECT_EQ(model.artistName(), "Band");
    EXPECT_TRUE(model.hasAlbumArt());
    EXPECT_TRUE(model.isPlaying());
    EXPECT_EQ(model.peekText(), "Song - Band");

    // The three tints come from one colour by different routes: the standard form and the peek
    // raise it to luminance 0.6, while the inline form uses it as it is.
    EXPECT_NEAR(relativeLuminance(model.standardTint()), 0.6, 2e-3);
    EXPECT_EQ(model.inlineTint(), avg);
    EXPECT_NEAR(relativeLuminance(model.peekTint()), 0.6, 2e-3);
    EXPECT_EQ(model.titleColor(), QColor(Qt::white));

    // Turns off the tint of both forms but not that of the peek, which has a setting of its own.
    // Writing them one after the other shows that they are independent.
    write(keys::coloredSpectrogram, false);
    EXPECT_GE(style.count(), 1);
    EXPECT_EQ(model.standardTint(), neutralTint());
    EXPECT_EQ(model.inlineTint(), neutralTint());
    EXPECT_NEAR(relativeLuminance(model.peekTint()), 0.6, 2e-3);   // follows "playerColorTinting"
    write(keys::playerColorTinting, false);
    EXPECT_EQ(model.peekTint(), neutralTint());

    coordinator->setProtoDarkMode(false);
    EXPECT_EQ(model.titleColor(), QColor(Qt::black));
    // Back to dark, so the light setting does not reach the steps that follow.
    coordinator->setProtoDarkMode(true);

    EXPECT_TRUE(model.useMusicVisualizer());
    write(keys::useMusicVisualizer, false);
    EXPECT_FALSE(model.useMusicVisualizer());
}

// ---- rendered ----------------------------------------------------------------------------

namespace {

// The closed notch's content alone, on black, in an offscreen window.
struct RenderedContent {
    // Members are destroyed in reverse order, so the item goes before the window that shows it and
    // the engine that made it.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

    explicit RenderedContent(VessaViewModel* vm)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        window.resize(640, 120);
        window.setColor(Qt::black);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tindral.Platform\nimport Tindral.Shell\nimport Tindral.Duviv\n"
                          "ClosedNotchContent { width: implicitWidth; height: implicitHeight; x: (640 - width) / 2 }",
                          QUrl());
        // Failures are recorded without ending the test, because a fatal assertion cannot be used
        // in a constructor. The root is then left null, and callers have to check it before going
        // on.
        if (!component.isReady()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        QObject* object = component.createWithInitialProperties({{QStringLiteral("vm"), QVariant::fromValue(vm)}});
        root.reset(qobject_cast<QQuickItem*>(object));
        if (!root) {
            ADD_FAILURE() << component.errorString().toStdString();
            // Reached when nothing was created or when the object is not an item. In the second
            // case root does not own it, so it is deleted here; deleting null does nothing.
            delete object;
            return;
        }
        root->setParentItem(window.contentItem());
        window.show();
    }
    ~RenderedContent()
    {
        // Dropped explicitly while window and engine are both alive, since the item still uses
        // them.
        root.reset();
    }
    QQuickItem* child(const char* name) const
    {
        // Searches all levels below the root by object name and gives null when there is no such
        // item, which one test uses to show that a row has not been made yet.
        return root ? root->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    }
    QImage grab(const QString& name)
    {
        QImage image = window.grabWindow();
        // The picture goes to the folder named by this variable or, when it is unset, to the
        // temporary one. It is for looking at; the checks use the returned image.
        QByteArray dir = qgetenv("TINDRAL_SCREENSHOT_DIR");
        const QString folder = dir.isEmpty() ? QDir::tempPath() : QString::fromUtf8(dir);
        image.save(folder + QStringLiteral("/tindral-") + name + QStringLiteral(".png"));
        return image;
    }
};

// Window rectangle of an item.
QRectF frameOf(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

int countPixels(const QImage& image, const QRectF& r, const std::function<bool(const QColor&)>& test)
{
    // The rectangle is in points and is scaled to the image's pixels, so counts grow with the
    // square of the scale: an area of 20 × 10 points has 200 pixels at scale 1 and 800 at scale 2.
    // Pixels outside the image are skipped, so a rectangle may reach past its edge.
    const double dpr = image.devicePixelRatio();
    int count = 0;
    for (int y = int(r.top() * dpr); y < int(r.bottom() * dpr); ++y)
        for (int x = int(r.left() * dpr); x < int(r.right() * dpr); ++x)
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && test(image.pixelColor(x, y)))
                ++count;
    return count;
}

} // namespace

TEST_F(MusicActivityTest, ClosedNotchDrawsArtworkTitleArtistAndMeter)
{
    const QColor avg(200, 60, 40);
    play(QStringLiteral("Midnight City"), QStringLiteral("Night Drive"), avg);
    RenderedContent view(vm.get());
    ASSERT_TRUE(view.root);
    // Gives the window time to lay out and draw before anything is measured.
    QTest::qWait(150);

    auto* model = view.root->property("model").value<ClosedNotchModel*>();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->topRowName(), "music");
    const double W = vm->closedDuvivSize().width();
    const double H = vm->effectiveClosedDuvivHeight();
    // The 274 is the two 140-point sides less the 6 points by which the middle is narrower than
    // the notch. For a width of 185 this is the 459 of the layout test. The music row is also 12
    // higher than the closed notch, and the artwork below is 14 less than that.
    EXPECT_DOUBLE_EQ(view.root->implicitWidth(), W + 274);
    EXPECT_DOUBLE_EQ(view.root->implicitHeight(), H + 12);

    QQuickItem* art = view.child("musicArtwork");
    QQuickItem* title = view.child("musicTitle");
    QQuickItem* artist = view.child("musicArtist");
    ASSERT_TRUE(art && title && artist);
    EXPECT_TRUE(art->isVisible());
    EXPECT_DOUBLE_EQ(art->width(), H + 12 - 14);

    const QImage image = view.grab(QStringLiteral("closed-music"));
    ASSERT_FALSE(image.isNull());
    const double dpr = image.devicePixelRatio();
    const QRectF artFrame = frameOf(art);
    auto at = [&](double x, double y) { return image.pixelColor(int(x * dpr), int(y * dpr)); };
    // The artwork: red on its left, blue on its right, black outside its rounded corner.
    const QColor left = at(artFrame.left() + artFrame.width() * 0.25, artFrame.center().y());
    const QColor right = at(artFrame.left() + artFrame.width() * 0.75, artFrame.center().y());
    EXPECT_GT(left.red(), 180);
    EXPECT_LT(left.blue(), 80);
    EXPECT_GT(right.blue(), 180);
    EXPECT_LT(right.red(), 80);
    // Half a point inside the corner lies outside the rounding, so the artwork's red must be
    // mostly gone there.
    const QColor corner = at(artFrame.left() + 0.5, artFrame.top() + 0.5);
    EXPECT_LT(corner.red(), 120);

    // The title: white glyphs in its slot; the artist: glyphs in the tint.
    const int titleInk = countPixels(image, frameOf(title), [](const QColor& c) { return c.lightness() > 160; });
    EXPECT_GT(titleInk, 20);
    // Text edges are blended with the black behind them, so few pixels have the exact tint. A
    // channel may be up to 70 off, while the floor on red and the test against blue keep dark and
    // bluish pixels out of the count.
    const QColor tint = withLuminance(avg, 0.6);
    const int artistInk = countPixels(image, frameOf(artist), [&](const QColor& c) {
        return c.red() > 60 && std::abs(c.red() - tint.red()) < 70 && std::abs(c.green() - tint.green()) < 70 &&
               c.blue() < c.red();
    });
    EXPECT_GT(artistInk, 10);

    // The meter sits at the right end: tinted bars in the last 32 points of the row.
    const QRectF row = frameOf(view.root.get());
    // Starts 32 points from the right end and is 20 wide, which leaves out the last 12 points of
    // the row.
    const QRectF meter(row.right() - 32, row.top(), 20, row.height());
    EXPECT_GT(countPixels(image, meter, [](const QColor& c) { return c.red() > 100; }), 8);

    // The camera block in the middle stays black.
    const QRectF block(row.left() + 150, row.top(), W - 26, row.height());
    // The middle begins 140 points in and is W - 6 wide. The tested area starts at 150 and is W -
    // 26 wide, so it stays 10 points clear of the artwork side and of the meter side, and not one
    // lit pixel is allowed.
    EXPECT_EQ(countPixels(image, block, [](const QColor& c) { return c.lightness() > 40; }), 0);
}

TEST_F(MusicActivityTest, InlineFormAndPeekLine)
{
    play(QStringLiteral("Song"), QStringLiteral("Band"), QColor(60, 160, 90));
    write(keys::sneakPeekStyles, SneakPeekStyle::inlineStyle);
    // The inline form needs both the inline style and an expanded music item, so the two are set
    // before the content is created.
    coordinator->assignExpandingView(ExpandedItem{true, SneakContentType::music, 0, BrowserType::chromium});
    RenderedContent view(vm.get());
    ASSERT_TRUE(view.root);
    QTest::qWait(50);
    auto* model = view.root->property("model").value<ClosedNotchModel*>();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->topRowName(), "music");
    EXPECT_FALSE(model->standardMusic());
    const double H = vm->effectiveClosedDuvivHeight();
    const double S = std::max(H - 12, 0.0);
    // With a height of 32 the squares are 20 and the width is 20 + 8 + 380 + 8 + 20 = 436. The
    // inline form keeps the notch's own height, without the 12 points the standard form adds.
    EXPECT_DOUBLE_EQ(view.root->implicitWidth(), S + 8 + 380 + 8 + S);
    EXPECT_DOUBLE_EQ(view.root->implicitHeight(), H);
    view.grab(QStringLiteral("closed-music-inline"));

    // Standard style: the track-change peek shows under the activity.
    write(keys::sneakPeekStyles, SneakPeekStyle::standard);
    // The expanded item is cleared before the peek is assigned, so the content returns to the
    // standard form. The view already on screen is used again, which shows that it follows the
    // change without being rebuilt.
    coordinator->assignExpandingView(ExpandedItem{});
    coordinator->assignSneakPeek(SneakPeek{true, SneakContentType::music, 0, QString()});
    QTest::qWait(50);
    EXPECT_EQ(model->sneakRowName(), "music");
    QQuickItem* sneak = view.child("sneakRow");
    ASSERT_TRUE(sneak);
    EXPECT_GT(sneak->height(), 10);
    // The standard row takes H + 12, so more than 18 further points have to come from the peek
    // line under it.
    EXPECT_GT(view.root->implicitHeight(), H + 12 + 8 + 10);
    const QImage image = view.grab(QStringLiteral("closed-music-peek"));
    const QRectF peek = frameOf(sneak);
    EXPECT_GT(countPixels(image, peek, [](const QColor& c) { return c.lightness() > 80; }), 20);
}

TEST_F(MusicActivityTest, TheSystemIndicatorIsMadeAheadThenShownByAPeek)
{
    RenderedContent view(vm.get());
    ASSERT_TRUE(view.root);
    QTest::qWait(20);
    // Nothing has made the indicator yet: the test clock has not moved, however much real time the
    // wait takes.
    EXPECT_EQ(view.child("systemIndicator"), nullptr);

    // A few seconds after the notch starts, the indicator's row is made, and stays hidden.
    clock.advance(ClosedNotchModel::kPrepareIndicatorSeconds);
    // Polls instead of looking once, since the row may need some turns of the event loop after the
    // clock has moved.
    QTRY_VERIFY(view.child("systemIndicator"));
    QQuickItem* indicator = view.child("systemIndicator");
    QQuickItem* sneak = view.child("sneakRow");
    ASSERT_TRUE(sneak);
    EXPECT_FALSE(indicator->isVisible());
    const double H = vm->effectiveClosedDuvivHeight();
    // The row now exists but takes no space, so the content is still exactly as high as the closed
    // notch.
    EXPECT_DOUBLE_EQ(view.root->implicitHeight(), H);

    // A volume peek shows that same row under the top row.
    coordinator->assignSneakPeek(SneakPeek{true, SneakContentType::volume, 0.6, QString()});
    QTest::qWait(50);
    // Comparing the pointers proves that the prepared row is the one shown and that the peek did
    // not make a second.
    EXPECT_EQ(view.child("systemIndicator"), indicator);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_GT(sneak->height(), 10);
    EXPECT_GT(view.root->implicitHeight(), H + 10);
    const QImage image = view.grab(QStringLiteral("closed-volume-peek"));
    EXPECT_GT(countPixels(image, frameOf(sneak), [](const QColor& c) { return c.lightness() > 80; }), 20);

    // Over, the row hides again and is kept for the next one.
    coordinator->assignSneakPeek(SneakPeek{});
    QTest::qWait(20);
    EXPECT_FALSE(indicator->isVisible());
    // Still the same object after the peek, so the next one does not have to make the row again.
    EXPECT_EQ(view.child("systemIndicator"), indicator);
}
