/*
 * Pins down how a level becomes a symbol, a text, a bar and finally a command to a device. Most of
 * the checks are tables of inputs and expected results for free functions, including values
 * outside 0 to 1 and values that are not a number. The bar model is tested against settings
 * written while it exists. The last test passes levels through applyHUDLevel to the volume and
 * brightness managers, whose fake devices record what reaches them, with the fixture's clock moved
 * forward by hand.
 */
#include "TestSupport.h"
#include "hud/HudSettings.h"
#include "hud/LevelBar.h"
#include "hud/LevelIndicators.h"
#include "hud/VolumeManager.h"
#include "hud/BrightnessManager.h"
#include "support/FakeAudioOutput.h"

#include <cmath>

using namespace tindral;
using namespace tindral::levels;
using S = SneakContentType;

namespace {
// Goes through both steps, choosing the logical symbol and then turning it into the drawn name,
// which is where endings such as ".fill" appear.
QString volume(Form form, double v)
{
    return drawnName(symbol(form, S::volume, v, QString()));
}
} // namespace

// The volume symbol of the three forms side by side: their steps differ on purpose.
TEST(LevelSymbols, VolumeStepsOfTheThreeForms)
{
    struct Row {
        double v;
        const char* sneakPeek;
        const char* inlineHUD;
        const char* openHUD;
        const char* percent;
    };
    // The sneak peek and inline HUD change symbol just above 0.3, while the open panel still shows
    // one wave at 0.33 and already three at 0.8. At 1.2 the first two drop back to two waves and
    // the open panel keeps three; the text is not capped and reads 120%.
    const Row rows[] = {
        {0, "speaker.slash.fill", "speaker.slash.fill", "speaker.slash", "0%"},
        {0.3, "speaker.wave.1.fill", "speaker.wave.1.fill", "speaker.wave.1", "30%"},
        {0.31, "speaker.wave.2.fill", "speaker.wave.2.fill", "speaker.wave.1", "31%"},
        {0.33, "speaker.wave.2.fill", "speaker.wave.2.fill", "speaker.wave.1", "33%"},
        {0.66, "speaker.wave.2.fill", "speaker.wave.2.fill", "speaker.wave.2", "66%"},
        {0.8, "speaker.wave.2.fill", "speaker.wave.2.fill", "speaker.wave.3", "80%"},
        {1, "speaker.wave.3.fill", "speaker.wave.3.fill", "speaker.wave.3", "100%"},
        {1.2, "speaker.wave.2.fill", "speaker.wave.2.fill", "speaker.wave.3", "120%"},
        {NAN, "speaker.wave.2.fill", "speaker.wave.2.fill", "speaker.wave.3", "0%"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.v);
        EXPECT_EQ(volume(Form::sneakPeek, r.v), r.sneakPeek);
        EXPECT_EQ(volume(Form::inlineHUD, r.v), r.inlineHUD);
        EXPECT_EQ(volume(Form::openHUD, r.v), r.openHUD);
        EXPECT_EQ(percentageText(r.v), r.percent);
    }
}

TEST(LevelSymbols, LogicalSymbolByFormKindAndLevel)
{
    struct Row {
        Form form;
        S type;
        double v;
        const char* icon;
        LevelSymbol expected;
    };
    // Boundaries belong to the lower step: backlight 0.5 gives light.min and 0.51 light.max. The
    // inline brightness symbol returns to sun.min at 1.2, so its upper step ends at some level
    // above 0.61.
    const Row rows[] = {
        // The sneak-peek row.
        {Form::sneakPeek, S::volume, 0, "", {"speaker.slash", true, true, false}},
        {Form::sneakPeek, S::volume, 0.81, "", {"speaker.wave.3", false, true, false}},
        {Form::sneakPeek, S::volume, 0, "airpods", {"airpods", false, true, true}},
        {Form::sneakPeek, S::volume, 0.5, "airpods", {"airpods", false, true, false}},
        {Form::sneakPeek, S::brightness, 0.1, "", {"sun.max.fill", false, true, false}},
        {Form::sneakPeek, S::backlight, 0.5, "", {"light.min", false, true, false}},
        {Form::sneakPeek, S::backlight, 0.51, "", {"light.max", false, true, false}},
        {Form::sneakPeek, S::mic, 0, "", {"mic", true, true, false}},
        {Form::sneakPeek, S::mic, 1, "", {"mic", false, true, false}},
        {Form::sneakPeek, S::download, 0.5, "", {}},
        // The inline HUD.
        {Form::inlineHUD, S::volume, 0, "", {"speaker", true, true, false}},
        {Form::inlineHUD, S::brightness, 0.6, "", {"sun.min", false, true, false}},
        {Form::inlineHUD, S::brightness, 0.61, "", {"sun.max", false, true, false}},
        {Form::inlineHUD, S::brightness, 1.2, "", {"sun.min", false, true, false}},
        {Form::inlineHUD, S::mic, -0.1, "", {"mic", true, true, false}},
        // The open panel's capsule: a given symbol is drawn unchanged at every level.
        {Form::openHUD, S::volume, 0, "airpods", {"airpods", false, false, false}},
        {Form::openHUD, S::volume, -0.5, "", {"speaker.wave.3", false, false, false}},
        {Form::openHUD, S::mic, 0, "", {"mic", true, false, false}},
        {Form::openHUD, S::music, 0.5, "", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(int(r.form)) + " " + caseName(r.type).toStdString() + " " + std::to_string(r.v));
        LevelSymbol expected = r.expected;
        // Kinds without a symbol, such as download and music, are expected to give a default
        // LevelSymbol.
        if (expected.name.isEmpty())
            expected = {};
        EXPECT_EQ(symbol(r.form, r.type, r.v, QString::fromLatin1(r.icon)), expected);
    }
}

TEST(LevelTexts, MicLabelsAndTrailingText)
{
    EXPECT_EQ(micText(Form::sneakPeek, 0), "Mic muted");
    EXPECT_EQ(micText(Form::sneakPeek, 1), "Mic unmuted");
    // The inline label reads "unmuted" at -0.1 and "muted" at 0, although the inline symbol is the
    // same one as for a muted microphone at -0.1.
    EXPECT_EQ(micText(Form::inlineHUD, -0.1), "unmuted");
    EXPECT_EQ(micText(Form::inlineHUD, 0), "muted");
    EXPECT_EQ(micText(Form::openHUD, 0), "Muted");
    EXPECT_EQ(micText(Form::openHUD, 0.2), "Unmuted");
    // Rounded to the nearest, halves up, as the mixers print a volume.
    EXPECT_EQ(percentageText(0.999), "100%");
    // 45875 / 65536 is about 0.699997, so cutting off the decimals would print 69%. Likewise 0.625
    // is 62.5 percent and goes up to 63%.
    EXPECT_EQ(percentageText(45875 / 65536.0), "70%");
    EXPECT_EQ(percentageText(0.0625), "6%");
    EXPECT_EQ(percentageText(0.625), "63%");
    EXPECT_EQ(percentageText(0.004), "0%");
    EXPECT_EQ(inlineLabel(S::backlight), "Backlight");
    EXPECT_EQ(inlineLabel(S::download), "");
    // A volume of 0 reads "muted" even with the last argument false; at 0.5 that argument decides
    // between "50%" and no text.
    EXPECT_EQ(inlineTrailingText(S::volume, 0, false), "muted");
    EXPECT_EQ(inlineTrailingText(S::volume, 0.5, true), "50%");
    EXPECT_EQ(inlineTrailingText(S::volume, 0.5, false), "");
    EXPECT_FALSE(showsBar(S::mic));
    EXPECT_TRUE(showsBar(S::download));
}

TEST(InlineHUDFrames, RestHoverAndGesture)
{
    EXPECT_EQ(inlineLayout(false, 0, 200, 32, 32), (InlineLayout{88, 20, 20, 180, 32}));
    // Compared with rest, hovering adds 12 to the first three numbers and 8 to the last, and
    // leaves 180 as it is.
    EXPECT_EQ(inlineLayout(true, 0, 200, 32, 32), (InlineLayout{100, 32, 32, 180, 40}));
    // A gesture of 40 widens the wing by half of that, from 88 to 108.
    EXPECT_EQ(inlineLayout(false, 40, 200, 32, 32).wingWidth, 108);
}

TEST(LevelBar, LevelAtThePointer)
{
    struct Row {
        double x, width, level;
    };
    // Inside the bar the level is x / width, so 25 of 100 gives 0.25, held between 0 and 1. A
    // width of 0 must not lead to a division: a positive x gives 1 and the others 0.
    const Row rows[] = {
        {25, 100, 0.25}, {150, 100, 1}, {-10, 100, 0}, {0, 100, 0}, {5, 0, 1}, {0, 0, 0}, {-5, 0, 0},
        {NAN, 100, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.x) + " of " + std::to_string(r.width));
        EXPECT_EQ(levelAt(r.x, r.width), r.level);
    }
    // The level is limited before it is turned into a width: 1.5 fills the whole 100 and -0.2
    // nothing.
    EXPECT_EQ(fillWidth(100, 1.5), 100);
    EXPECT_EQ(fillWidth(100, -0.2), 0);
    EXPECT_EQ(fillWidth(100, NAN), 0);
    EXPECT_FALSE(fillVisible(0));
    EXPECT_FALSE(fillVisible(-0.0));
    EXPECT_TRUE(fillVisible(0.01));
    // The first argument selects the inline bar and the second the dragged state, which adds 3 to
    // either height.
    EXPECT_EQ(barHeight(false, false), 6);
    EXPECT_EQ(barHeight(false, true), 9);
    EXPECT_EQ(barHeight(true, false), 5);
    EXPECT_EQ(barHeight(true, true), 8);
}

TEST(LevelBar, LuminanceRescaling)
{
    // The starting colour has a weighted sum of about 0.386, so it must be darkened to reach 0.2;
    // the tolerance allows for rounding of the channels.
    const QColor c = withLuminance(QColor::fromRgbF(0.2f, 0.4f, 0.8f), 0.2);
    EXPECT_NEAR(0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(), 0.2, 0.01);
    EXPECT_EQ(withLuminance(QColor(Qt::white), 2.0), QColor(Qt::white));   // capped at 1
}

namespace {

class BarSettings : public tindral::test::ShellFixture {};

} // namespace

TEST_F(BarSettings, FillGradientAndGlow)
{
    DraggableProgressBarModel bar;
    bar.setAccentColor(QColor(60, 80, 100));
    bar.setWidth(200);
    // The accent colour is set but its setting is still off, so the bar stays white.
    EXPECT_EQ(bar.tipColor(), QColor(Qt::white));
    EXPECT_EQ(bar.leadingColor(), QColor(Qt::white));
    EXPECT_EQ(bar.glowColor().alpha(), 0);
    // Settings are changed while the model exists, so its colours have to follow without it being
    // created again.
    write(keys::enableGradient, true);
    EXPECT_NEAR(bar.leadingColor().alphaF(), 0.2, 0.01);
    write(keys::systemEventIndicatorUseAccent, true);
    EXPECT_EQ(bar.tipColor(), QColor(60, 80, 100));
    write(keys::systemEventIndicatorShadow, true);
    const QColor glow = bar.glowColor();
    // The accent (60, 80, 100) has a luminance of about 0.30, so the glow is a brightened form of
    // it and not the accent itself.
    EXPECT_NEAR(0.2126 * glow.redF() + 0.7152 * glow.greenF() + 0.0722 * glow.blueF(), 0.7, 0.02);
    write(keys::inlineHUD, true);
    EXPECT_EQ(bar.barHeight(), 5);
    // The width set above is 200, so a pointer at 50 gives 0.25. The same call starts the dragging
    // state and stores the level.
    EXPECT_EQ(bar.drag(50), 0.25);
    EXPECT_TRUE(bar.dragging());
    EXPECT_EQ(bar.barHeight(), 8);
    EXPECT_EQ(bar.value(), 0.25);
    bar.endDrag();
    EXPECT_FALSE(bar.dragging());
}

namespace {

// Keeps a list of the levels it was sent, so a test can tell an untouched device from one set to
// its present level.
class RecordingBacklight : public DisplayBacklight {
public:
    void readLevel(std::function<void(std::optional<float>)> done) override { done(current); }
    void setLevel(float level, std::function<void(bool)> done) override
    {
        sets.push_back(level);
        current = level;
        done(true);
    }
    float current = 0.5f;
    std::vector<float> sets;
};

class ApplyLevel : public tindral::test::ShellFixture {};

} // namespace

TEST_F(ApplyLevel, RoutesVolumeAndBrightnessOnly)
{
    struct Row {
        const char* what;
        S type;
        double level;
        // An empty list here or below demands that the device receives no call at all.
        std::vector<std::string> volumeCalls;
        std::vector<float> brightnessSets;
    };
    const Row rows[] = {
        {"volume", S::volume, 0.4, {"volume 40"}, {}},
        {"volume above full", S::volume, 1.7, {"volume 100"}, {}},
        {"volume 0 mutes", S::volume, 0, {"volume 0", "mute"}, {}},
        {"brightness", S::brightness, 0.3, {}, {0.3f}},
        {"brightness clamped", S::brightness, 1.5, {}, {1.0f}},
        {"brightness not a number", S::brightness, NAN, {}, {}},
        {"backlight changes nothing", S::backlight, 0.3, {}, {}},
        {"mic changes nothing", S::mic, 0.3, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto device = std::make_unique<test::FakeAudioOutput>();
        // The manager owns the device, so these plain pointers are used only while the managers of
        // this row exist.
        test::FakeAudioOutput* audio = device.get();
        VolumeManager volume(std::move(device));
        auto light = std::make_unique<RecordingBacklight>();
        RecordingBacklight* backlight = light.get();
        BrightnessManager brightness(std::move(light));
        // Lets work begun by creating the managers finish; the records are then cleared so that
        // they hold only what applyHUDLevel causes.
        clock.advance(0.1);
        audio->calls.clear();
        backlight->sets.clear();
        // For example, volume 1.7 is limited and arrives as "volume 100", volume 0 sends "volume
        // 0" followed by "mute", and a brightness that is not a number sends nothing.
        applyHUDLevel(row.type, row.level, volume, brightness);
        // Moves the clock on before comparing, so that calls made with a delay are recorded as
        // well.
        clock.advance(0.5);
        EXPECT_EQ(audio->calls, row.volumeCalls);
        EXPECT_EQ(backlight->sets, row.brightnessSets);
    }
}
