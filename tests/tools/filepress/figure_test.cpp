/*
 * Checks a widget that turns typed characters into format choices and animates while it is
 * targeted or a file is converting. Key events go straight to the figure, and the effects are read
 * back from the store, the saved settings, the haptics and a click counter. The key dip is timed
 * by the fixture's clock, which the tests advance by hand. The click function and the
 * reduced-motion switch are shared state, so both are put back after each test.
 */
#include "PressFixture.h"

#include "tools/filepress/FilePressFigure.h"
#include "platform/AnimationBeat.h"
#include "platform/ReduceMotion.h"

#include <QKeyEvent>

namespace tindral::test {

class PressFigure : public PressFixture {
protected:
    void SetUp() override
    {
        PressFixture::SetUp();
        savedClick = ShellServices::shared().playKeyClick;
        // The lambda captures this fixture, so TearDown has to restore the saved function;
        // otherwise a later click would call into a destroyed object.
        ShellServices::shared().playKeyClick = [this] { ++clicks; };
        ReduceMotion::shared().setEnabledForTesting(false);
    }
    void TearDown() override
    {
        ReduceMotion::shared().setEnabledForTesting(false);
        ShellServices::shared().playKeyClick = savedClick;
        PressFixture::TearDown();
    }
    void type(FilePressFigure& figure, const QString& text)
    {
        QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&figure, &event);
    }
    int clicks = 0;
    std::function<void()> savedClick;
};

TEST_F(PressFigure, TypedKeysPickTheFormatWithADipAClickAndATap)
{
    FilesStore& s = makeStore();
    FilePressFigure figure;
    type(figure, QStringLiteral("3"));
    EXPECT_EQ(s.format(), PressFormat::heic);
    EXPECT_EQ(read(keys::filesFormat), PressFormat::heic);
    EXPECT_EQ(figure.pressedKey(), PressFormat::heic);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(haptics.count(Haptics::Pattern::generic), 1);
    clock.advance(0.10);
    EXPECT_EQ(figure.pressedKey(), PressFormat::heic);
    // The dip still holds at 0.10 and is over at 0.12, so the release falls between the two.
    clock.advance(0.02);
    EXPECT_FALSE(figure.pressedKey());

    type(figure, QStringLiteral("P"));
    EXPECT_EQ(s.format(), PressFormat::heic);
    EXPECT_EQ(clicks, 1);

    // The chosen key again: nothing changes, but it still clicks, taps and dips.
    type(figure, QStringLiteral("h"));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(figure.pressedKey(), PressFormat::heic);
    // A later press of another key outlives the earlier one's timer.
    clock.advance(0.06);
    type(figure, QStringLiteral("d"));
    clock.advance(0.06);
    // The h press is 0.12 old here and its timer has run out, while d is only 0.06 old and stays
    // down.
    EXPECT_EQ(figure.pressedKey(), PressFormat::pdf);
    EXPECT_EQ(s.format(), PressFormat::pdf);
    EXPECT_EQ(figure.accessibleValue(), QString::fromUtf8("pdf \u00b7 q80 \u00b7 idle"));
}

TEST_F(PressFigure, MovesOnTheBeatOnlyWhileSomethingMoves)
{
    FilesStore& s = makeStore();
    FilePressFigure figure;
    EXPECT_FALSE(figure.isAnimating());
    EXPECT_EQ(AnimationBeat::shared().rate(), 0);
    figure.setTargeted(true);
    EXPECT_TRUE(figure.isAnimating());
    EXPECT_LE(AnimationBeat::shared().rate(), 30);
    figure.setTargeted(false);
    EXPECT_FALSE(figure.isAnimating());

    s.addFiles(urls({QStringLiteral("a.jpg")}));
    EXPECT_TRUE(figure.isAnimating());
    finish(0);
    EXPECT_FALSE(figure.isAnimating());

    ReduceMotion::shared().setEnabledForTesting(true);
    figure.setTargeted(true);
    EXPECT_FALSE(figure.isAnimating());
    s.addFiles(urls({QStringLiteral("b.jpg")}));
    EXPECT_FALSE(figure.isAnimating());
    ReduceMotion::shared().setEnabledForTesting(false);
    // The figure is still targeted and b.jpg is still converting, so motion resumes without a new
    // event.
    EXPECT_TRUE(figure.isAnimating());
}

} // namespace tindral::test
