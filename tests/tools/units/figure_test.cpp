/*
 * Tests UnitsFigure, a drawn device with a screen and eight category keys, joined to a real
 * UnitsStore but without a window. Text set on the store shows up in the figure's lines, lamp and
 * rim flash, while typed characters and key events go through the figure to the store's category.
 * The clock is stepped by hand for presses and flashes; rate requests run in real time, so they
 * are waited for with QTRY. The figure must have its store before use, and a size before it can be
 * hit.
 */
#include "TestSupport.h"
#include "support/FakeHaptics.h"

#include "tools/units/UnitsFigure.h"
#include "tools/units/UnitsSettings.h"

#include "shell/ShellServices.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTest>
#include "support/QtWaits.h"
#include <gtest/gtest.h>

using namespace tindral;

namespace {

class UnitsFigureTest : public test::ShellFixture {
protected:
    // The base comes first because it provides the settings store. The locale and the rates host
    // are set before UnitsStore is made; the host is a local port that refuses connections, so a
    // fetch fails without reaching a network.
    void SetUp() override
    {
        ShellFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        store->setObject(QStringLiteral("unitsRatesHost"), QStringLiteral("http://127.0.0.1:9"));
        // The services object is shared by the whole process, so the real click is saved here and
        // put back in TearDown, before the counter it would touch is gone.
        savedClick = ShellServices::shared().playKeyClick;
        ShellServices::shared().playKeyClick = [this] { ++clicks; };
        units = std::make_unique<UnitsStore>();
        figure = std::make_unique<UnitsFigure>();
        figure->setStore(units.get());
    }
    void TearDown() override
    {
        // The figure was given a plain pointer to the store, so it goes first.
        figure.reset();
        units.reset();
        ShellServices::shared().playKeyClick = savedClick;
        QLocale::setDefault(QLocale::system());
        ShellFixture::TearDown();
    }
    // The canvas point of a model point, at the figure's size.
    QPointF canvasPoint(double x, double y, double z)
    {
        // Takes the canvas size from the figure, so setSize must come before a call.
        const QTransform fit = fitTransform(figure->canvasSize(), UnitsFigure::deviceBounds());
        return fit.map(isoProject(x, y, z));
    }
    FakeHaptics::Installed haptics;
    std::unique_ptr<UnitsStore> units;
    std::unique_ptr<UnitsFigure> figure;
    std::function<void()> savedClick;
    int clicks = 0;
};

} // namespace

TEST_F(UnitsFigureTest, ScreenTextsFollowTheStore)
{
    const PressInk ink = PressInk::forScheme(true);
    EXPECT_EQ(figure->echoLine(), "100 km");
    EXPECT_EQ(figure->resultLine(), "= 62.1371 mi");
    EXPECT_EQ(figure->lampColor(0), ink.live);
    EXPECT_EQ(figure->statusText(), "length · km → mi");
    EXPECT_EQ(figure->pressCaption(), "PRESS 1–8");

    units->setInput("abc");
    EXPECT_EQ(figure->echoLine(), "— km");
    EXPECT_EQ(figure->resultLine(), "= —");
    EXPECT_EQ(figure->lampColor(0), ink.detail);

    units->setInput("100");
    units->setCategory(UnitCategory::currency);   // no rates: a fetch starts
    ASSERT_TRUE(units->ratesLoading());
    EXPECT_EQ(figure->resultLine(), "FETCHING…");
    // While a fetch runs the lamp blinks with the time passed in: lit at 0.1 s, dark at 0.3 s and
    // lit again at 0.55 s.
    EXPECT_EQ(figure->lampColor(0.1), ink.live);
    EXPECT_EQ(figure->lampColor(0.3), ink.detail);
    EXPECT_EQ(figure->lampColor(0.55), ink.live);
    EXPECT_TRUE(figure->isAnimating());
    QTRY_VERIFY_WITH_TIMEOUT(!units->ratesLoading(), 20000);
    EXPECT_EQ(figure->resultLine(), "NO RATES");
    EXPECT_EQ(figure->echoLine(), "100.00 USD");

    // Long lines are cut with an ellipsis.
    units->setCategory(UnitCategory::length);
    units->setInput("-123456.789");
    units->setPair(*UnitDef::find(UnitCategory::length, "km"), *UnitDef::find(UnitCategory::length, "mm"),
                   UnitCategory::length);
    const QString full = QStringLiteral("= -123,456,789,000 mm");
    // The full line has 21 characters. The first 19, ending with the space before "mm", and the
    // ellipsis make 20.
    EXPECT_EQ(figure->resultLine(), full.left(19) + "…");
}

TEST_F(UnitsFigureTest, KeysPickTheCategory)
{
    EXPECT_TRUE(figure->typed("8"));
    EXPECT_EQ(units->category(), UnitCategory::currency);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(haptics.played, QList<Haptics::Pattern>({Haptics::Pattern::generic}));
    EXPECT_EQ(figure->pressedKey(), UnitCategory::currency);
    // A key stays down for at most 0.12 s and comes up by itself.
    clock.advance(0.12);
    EXPECT_FALSE(figure->pressedKey());
    for (const char* ignored : {"9", "a", "0", ""})
        EXPECT_FALSE(figure->typed(ignored)) << ignored;
    EXPECT_EQ(clicks, 1);

    // Pressing the chosen key changes nothing in the store but still clicks.
    units->setInput("5 ft");
    // The first "1" switches back to length and leaves the bare number. The second finds length
    // already chosen, and with the earlier "8" the clicks come to three.
    figure->typed("1");
    EXPECT_EQ(units->category(), UnitCategory::length);
    EXPECT_EQ(units->input(), "5");
    figure->typed("1");
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(units->input(), "5");

    QKeyEvent digit(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
    QCoreApplication::sendEvent(figure.get(), &digit);
    EXPECT_TRUE(digit.isAccepted());
    EXPECT_EQ(units->category(), UnitCategory::temperature);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    QCoreApplication::sendEvent(figure.get(), &letter);
    // A key the figure has no use for stays unaccepted, so that something else can still handle
    // it.
    EXPECT_FALSE(letter.isAccepted());
}

TEST_F(UnitsFigureTest, HitTestFindsTheFrontKeyFirst)
{
    EXPECT_FALSE(figure->keyAt({150, 120}));   // no layout yet
    figure->setSize({296, 238});
    const auto& cases = unitcategory::allCases();
    for (int i = 0; i < 8; ++i) {
        const auto k = UnitsFigure::keyBox(i);
        // The middle of each key's top face, at height 36, must give the category with the same
        // index.
        EXPECT_EQ(figure->keyAt(canvasPoint((k.minX + k.maxX) / 2, (k.minY + k.maxY) / 2, 36)), cases[i]) << i;
    }
    // This point lies on the back key's front face and on the front key's top: the front wins.
    EXPECT_EQ(figure->keyAt(canvasPoint(45, 113, 36)), UnitCategory::speed);
    // Where no key lies the answer is empty, not the nearest key.
    EXPECT_FALSE(figure->keyAt(canvasPoint(110, 20, 28)));
    EXPECT_FALSE(figure->keyAt({0, 0}));

    // Hover names the key's category as a question.
    const auto k = UnitsFigure::keyBox(7);
    // Hovering changes the wording alone; the unit pair shown stays that of the chosen category.
    figure->pointerMoved(canvasPoint(k.minX + 20, k.minY + 15, 36));
    EXPECT_EQ(figure->hoveredKey(), UnitCategory::currency);
    EXPECT_EQ(figure->statusText(), "currency? · km → mi");
    figure->pointerLeft();
    EXPECT_EQ(figure->statusText(), "length · km → mi");
}

TEST_F(UnitsFigureTest, TheRimFlashesWhenTheResultChanges)
{
    EXPECT_FALSE(figure->flashing());
    units->setInput("100 ");   // the same result: no flash
    EXPECT_FALSE(figure->flashing());
    units->setInput("200");
    EXPECT_TRUE(figure->flashing());
    const double start = clock.continuousNow();
    EXPECT_DOUBLE_EQ(figure->flashLevel(start), 1);
    // The flash fades evenly from 1 to 0 in half a second: halfway through, at 0.25 s, it stands
    // at 0.5.
    EXPECT_DOUBLE_EQ(figure->flashLevel(start + 0.25), 0.5);
    EXPECT_DOUBLE_EQ(figure->flashLevel(start + 0.5), 0);
    // The second change, at 0.3 s, starts the flash anew. At 0.6 s the first would be over but the
    // second still shows; at 0.9 s it has passed its end at 0.8 s.
    clock.advance(0.3);
    units->setInput("abc");   // to none flashes too, and moves the flash on
    clock.advance(0.3);
    EXPECT_TRUE(figure->flashing());
    clock.advance(0.3);
    EXPECT_FALSE(figure->flashing());
    EXPECT_FALSE(figure->isAnimating());
}

// The whole device draws without a window, and the screen shows text.
TEST_F(UnitsFigureTest, DrawsTheDevice)
{
    QImage image(296, 238, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before coverage is counted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QTransform fit = fitTransform(image.size(), UnitsFigure::deviceBounds());
    figure->drawDevice(&painter, fit, PressInk::forScheme(true), 0);
    painter.end();
    int drawn = 0;
    // Sampling each fourth pixel gives 74 by 60, or 4440 points, of which more than 1000 must be
    // painted.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            drawn += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(drawn, 1000);
    EXPECT_NEAR(UnitsFigure::deviceBounds().width(), 320.429, 1e-3);
    EXPECT_NEAR(UnitsFigure::deviceBounds().height(), 251, 1e-9);
}
