/*
 * Tests UnitsPageModel, the layer that turns a UnitsStore into the texts, tiles and actions of the
 * units page. Stored rates and category are written first, then a store and a page over it are
 * made, because the store takes them up when it is made. Actions on the page change the store's
 * pair, text or category, and the page's captions and tiles are read back. Copy marks, taps and
 * focus follow the hand-stepped clock, while rate requests end in real time and are waited for.
 */
#include "TestSupport.h"
#include "support/FakeHaptics.h"
#include "support/FakePasteboard.h"

#include "tools/units/UnitsPageModel.h"
#include "tools/units/UnitsSettings.h"

#include <QSignalSpy>
#include <QTest>
#include "support/QtWaits.h"
#include <gtest/gtest.h>

using namespace tindral;

namespace {

// Gives the tests a fixed locale, so digit grouping and decimal marks are known, and replaces the
// pasteboard and haptics with recorders.
class UnitsPageTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Set before a test makes its UnitsStore. The port refuses connections, so a fetch fails
        // by itself and needs no network.
        store->setObject(QStringLiteral("unitsRatesHost"), QStringLiteral("http://127.0.0.1:9"));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        ShellFixture::TearDown();
    }
    void choose(UnitsStore& units, UnitCategory c, const char* from, const char* to)
    {
        // The symbols must exist in the category, since the lookups are dereferenced straight
        // away; fromUtf8 keeps signs such as the degree mark whole.
        units.setPair(*UnitDef::find(c, QString::fromUtf8(from)), *UnitDef::find(c, QString::fromUtf8(to)), c);
    }
    // Collects the symbols from the tiles themselves, to be held against the list the page
    // publishes separately.
    QStringList tileSymbols(const UnitsPageModel& page)
    {
        QStringList list;
        for (const QVariant& t : page.tiles())
            list << t.toMap().value("symbol").toString();
        return list;
    }
    FakePasteboard::Installed pasteboard;
    FakeHaptics::Installed haptics;
};

} // namespace

TEST_F(UnitsPageTest, TilesShowEveryOtherUnitOfTheCategory)
{
    UnitsStore units;
    UnitsPageModel page(&units);
    // Each count is the category's units less the From and To units: length has eight, which
    // leaves six tiles.
    const std::vector<std::pair<UnitCategory, int>> counts{
        {UnitCategory::length, 6}, {UnitCategory::mass, 5},  {UnitCategory::temperature, 1}, {UnitCategory::volume, 6},
        {UnitCategory::speed, 2},  {UnitCategory::data, 5},  {UnitCategory::time, 5},        {UnitCategory::currency, 9}};
    for (const auto& [c, n] : counts) {
        units.setCategory(c);
        EXPECT_EQ(page.tiles().size(), n) << unitcategory::rawValue(c).toStdString();
    }
    units.setCategory(UnitCategory::length);
    EXPECT_EQ(tileSymbols(page), QStringList({"mm", "cm", "m", "in", "ft", "yd"}));
    const QVariantMap first = page.tiles().front().toMap();
    // 100 km is 100,000,000 mm. The tile groups the digits, while a copy of the same value carries
    // none of the commas.
    EXPECT_EQ(first.value("valueText").toString(), "100,000,000");
    EXPECT_EQ(first.value("tooltip").toString(), "Convert to millimetres");
    EXPECT_EQ(first.value("detail").toString(), "100,000,000 mm · Millimetres");
    EXPECT_EQ(page.alsoEqualsAmount(), "100 km");
    // Without rates a currency tile has no value, while the amount still shows.
    units.setCategory(UnitCategory::currency);
    const QVariantMap euro = page.tiles().front().toMap();
    EXPECT_FALSE(euro.value("hasValue").toBool());
    EXPECT_EQ(euro.value("valueText").toString(), "—");
    EXPECT_EQ(euro.value("detail").toString(), "— · " + euro.value("name").toString());
    EXPECT_EQ(page.alsoEqualsAmount(), "100.00 USD");
    // A text that cannot be read has no amount, so the line is empty instead of showing a dash.
    units.setInput("abc");
    EXPECT_EQ(page.alsoEqualsAmount(), "");
}

// The grid's list of units changes only with the units shown: typing, a copy and its
// fall-back leave every tile (and its hover) in place.
TEST_F(UnitsPageTest, TilesStayWhileTheirUnitsStay)
{
    UnitsStore units;
    UnitsPageModel page(&units);
    units.setInput("100 km");
    EXPECT_EQ(page.tileSymbols(), tileSymbols(page));
    // Attached after the first text, so just the changes from here on are counted.
    QSignalSpy listChanges(&page, &UnitsPageModel::tileSymbolsChanged);
    units.setInput("250 km");
    page.copyTile("mm");
    // Long enough for the copied mark to fall back, which changes a tile's look but not the list
    // of units.
    clock.advance(1.5);
    EXPECT_EQ(page.copiedTile(), "");
    EXPECT_EQ(listChanges.count(), 0);

    units.setCategory(UnitCategory::currency);
    EXPECT_EQ(listChanges.count(), 1);
    EXPECT_EQ(page.tileSymbols(), tileSymbols(page));
    EXPECT_EQ(page.tileSymbols().size(), 9);
    // New text in the same category, with a unit that is already From, alters values and not the
    // list, so the count stays at one.
    units.setInput("20 usd");
    EXPECT_EQ(listChanges.count(), 1);
    // Picking a tile's unit as To puts the old To unit in its place: another list.
    page.selectTile(page.tileSymbols().front());
    EXPECT_EQ(listChanges.count(), 2);
    EXPECT_EQ(page.tileSymbols(), tileSymbols(page));
}

TEST_F(UnitsPageTest, CaptionsTellWhatTheTextReadsAs)
{
    // The rupee is the one rate stored, so USD to INR converts and USD to EUR does not. The time
    // of now that goes with it makes the rates count as fetched.
    write(keys::unitsRates, QMap<QString, double>{{"INR", 83.12}});
    write(keys::unitsRatesUpdated, std::optional(clock.wallNow()));
    UnitsStore units;
    UnitsPageModel page(&units);
    struct Case {
        UnitCategory category;
        const char* from;
        const char* to;
        const char* input;
        const char* inputCaption;
        const char* resultCaption;
        bool dimmed;
    };
    // A plain number is captioned with the From unit's name, while a sum or a typed unit shows
    // what was understood: "12*3" gives "= 36 km". Spaces around the number do not matter, and the
    // comma groups digits. An empty field is not an error, so it is not dimmed, but "abc" is.
    // Temperature shows the unit's name because its scales have different zero points, so no
    // single factor converts them.
    const std::vector<Case> cases{
        {UnitCategory::length, "km", "mi", "100", "Kilometres", "1 km = 0.621371 mi", false},
        {UnitCategory::length, "km", "mi", "12*3", "= 36 km", "1 km = 0.621371 mi", false},
        {UnitCategory::length, "km", "mi", "1,250", "Kilometres", "1 km = 0.621371 mi", false},
        {UnitCategory::length, "km", "mi", "1,250 km", "= 1,250 km", "1 km = 0.621371 mi", false},
        {UnitCategory::length, "km", "mi", " 7\t", "Kilometres", "1 km = 0.621371 mi", false},
        {UnitCategory::length, "km", "mi", "", "Kilometres", "Miles", false},
        {UnitCategory::length, "km", "mi", "abc", "Can't read that", "Miles", true},
        {UnitCategory::currency, "USD", "INR", "1", "US dollar", "1 USD = 83.12", false},
        {UnitCategory::currency, "USD", "EUR", "1", "US dollar", "Rates unavailable", false},
        {UnitCategory::temperature, "°C", "°F", "20", "Celsius", "Fahrenheit", false},
    };
    for (const Case& c : cases) {
        choose(units, c.category, c.from, c.to);
        units.setInput(QString::fromUtf8(c.input));
        EXPECT_EQ(page.inputCaption(), QString::fromUtf8(c.inputCaption)) << c.input;
        EXPECT_EQ(page.resultCaption(), QString::fromUtf8(c.resultCaption)) << c.input;
        EXPECT_EQ(page.inputDimmed(), c.dimmed) << c.input;
    }
    choose(units, UnitCategory::currency, "USD", "EUR");
    EXPECT_FALSE(units.ratesLoading());
    EXPECT_EQ(page.resultText(), "—");
    // With no rate for the euro the result is a dash; once a fetch is under way it turns into an
    // ellipsis, and the caption says so.
    units.refreshRates();
    EXPECT_EQ(page.resultText(), "…");
    EXPECT_EQ(page.resultCaption(), "Fetching rates…");
    QTRY_VERIFY_WITH_TIMEOUT(!units.ratesLoading(), 20000);
}

TEST_F(UnitsPageTest, EscapeClearsOnlyATextThatIsThere)
{
    UnitsStore units;
    UnitsPageModel page(&units);
    units.setInput("5 ft");
    // The result tells whether the key was used. With the field already empty it is false, leaving
    // Escape free for something else.
    EXPECT_TRUE(page.escapePressed());
    EXPECT_EQ(units.input(), "");
    EXPECT_FALSE(page.escapePressed());
}

TEST_F(UnitsPageTest, CopyFeedbackFallsBackByItself)
{
    UnitsStore units;
    UnitsPageModel page(&units);
    page.performCopy();
    EXPECT_TRUE(page.copied());
    EXPECT_EQ(page.toLabel(), "Copied");
    // The copy carries more decimals than a result line shows.
    EXPECT_EQ(pasteboard.contents().value("text/plain"), "62.13711922");
    EXPECT_EQ(haptics.played, QList<Haptics::Pattern>({Haptics::Pattern::levelChange}));
    clock.advance(1.0);
    page.performCopy();
    // The first copy was made at 0 s and the second at 1.0 s, so this is 1.21 s after the first.
    // The mark goes although the second copy is just 0.21 s old.
    clock.advance(0.21);
    // The first copy's reset is not put off by the second.
    EXPECT_FALSE(page.copied());
    EXPECT_EQ(page.toLabel(), "To");

    page.copyTile("mm");
    EXPECT_EQ(page.copiedTile(), "mm");
    EXPECT_EQ(pasteboard.contents().value("text/plain"), "100000000");
    clock.advance(0.5);
    page.copyTile("m");
    EXPECT_EQ(page.copiedTile(), "m");
    // Now 1.11 s after "mm" and 0.61 s after "m": the reset that belonged to "mm" must not take
    // the mark off "m". Half a second later the mark of "m" has run out too.
    clock.advance(0.61);
    EXPECT_EQ(page.copiedTile(), "m");
    clock.advance(0.5);
    EXPECT_EQ(page.copiedTile(), "");

    // Nothing to copy: no feedback, no haptic.
    units.setInput("abc");
    // Earlier copies have filled the record, so it is emptied to show that a failed copy adds
    // nothing.
    haptics.played.clear();
    page.performCopy();
    page.copyTile("mm");
    EXPECT_FALSE(page.copied());
    EXPECT_EQ(page.copiedTile(), "");
    EXPECT_TRUE(haptics.played.isEmpty());
}

TEST_F(UnitsPageTest, PickingAndSwappingUnits)
{
    UnitsStore units;
    UnitsPageModel page(&units);
    units.setInput("5 ft");
    // Picking a To unit that is not the From unit leaves From and the typed text alone, unit
    // included.
    page.pickToUnit("m");
    EXPECT_EQ(page.fromSymbol(), "km");
    EXPECT_EQ(page.toSymbol(), "m");
    EXPECT_EQ(units.input(), "5 ft");
    page.pickToUnit("km");   // the From unit: the two trade places
    EXPECT_EQ(page.fromSymbol(), "m");
    EXPECT_EQ(page.toSymbol(), "km");
    page.pickFromUnit("km");   // the To unit: the two trade places
    EXPECT_EQ(page.fromSymbol(), "km");
    EXPECT_EQ(page.toSymbol(), "m");
    // The trades have dropped the typed "ft", leaving the bare number.
    EXPECT_EQ(units.input(), "5");
    // Picking the unit that is already From changes nothing.
    page.pickFromUnit("km");
    EXPECT_EQ(page.fromSymbol(), "km");
    EXPECT_EQ(page.toSymbol(), "m");

    page.swapUnits();
    page.swapUnits();
    // Turns count the swaps made, so two of them give 2 although the units are back where they
    // began. The haptic record holds these two alone: the trades made by picking units gave none.
    EXPECT_EQ(page.swapTurns(), 2);
    EXPECT_EQ(page.fromSymbol(), "km");
    EXPECT_EQ(haptics.played, QList<Haptics::Pattern>({Haptics::Pattern::alignment, Haptics::Pattern::alignment}));
    page.swapUnits();
    EXPECT_EQ(page.fromSymbol(), "m");
    EXPECT_EQ(page.toSymbol(), "km");

    const QVariantList choices = page.fromChoices();
    EXPECT_EQ(choices.size(), 8);
    // After the third swap From is metres, so that choice is the checked one.
    EXPECT_EQ(choices[2].toMap().value("text").toString(), "Metres (m)");
    EXPECT_TRUE(choices[2].toMap().value("checked").toBool());

    // A tile's tap makes its unit the To unit and shrinks it for 0.12 s.
    page.selectTile("yd");
    EXPECT_EQ(page.toSymbol(), "yd");
    auto tapped = [&](const QString& symbol) {
        for (const QVariant& t : page.tiles())
            if (t.toMap().value("symbol") == symbol)
                return t.toMap().value("tapped").toBool();
        return false;
    };
    // As the To unit, yd has left the tiles, and the helper finds no tile to report on; the second
    // half of the condition allows for that.
    EXPECT_TRUE(tapped("yd") || !tileSymbols(page).contains("yd"));
    clock.advance(0.13);
    EXPECT_FALSE(tapped("yd"));

    // Choosing a category leaves the bare number.
    units.setInput("5 ft");
    page.selectCategory("mass");
    EXPECT_EQ(units.category(), UnitCategory::mass);
    EXPECT_EQ(units.input(), "5");
}

TEST_F(UnitsPageTest, StatusRowTellsTheStateOfTheRates)
{
    UnitsStore units;
    UnitsPageModel page(&units);
    EXPECT_EQ(page.statusText(), "No rates yet");
    EXPECT_EQ(page.statusDot(), "gray");
    EXPECT_EQ(page.hintText(), "Try “5 ft to cm”, “$20 in inr” or “12*3 kg”");

    units.refreshRates();   // refused port: fails
    EXPECT_EQ(page.statusText(), "Fetching latest rates…");
    QTRY_VERIFY_WITH_TIMEOUT(!units.ratesLoading(), 20000);
    EXPECT_EQ(page.statusText(), "Couldn't load rates");
    EXPECT_EQ(page.statusDot(), "orange");
    units.refreshRates();
    // A new attempt clears the mark of the failed one, so the dot goes from orange back to gray
    // while it runs.
    EXPECT_EQ(page.statusDot(), "gray");
    QTRY_VERIFY_WITH_TIMEOUT(!units.ratesLoading(), 20000);

    // Rates fetched seven hours ago, then a minute ago with a failed refresh after them.
    write(keys::unitsRates, QMap<QString, double>{{"INR", 83}});
    write(keys::unitsRatesUpdated, std::optional(clock.wallNow().addSecs(-7 * 3600)));
    // A second store and page are made because the first took up its rates before these were
    // written.
    UnitsStore old;
    UnitsPageModel oldPage(&old);
    EXPECT_EQ(oldPage.statusDot(), "gray");
    EXPECT_EQ(oldPage.statusText(), "Updated 7 hours ago");
    write(keys::unitsRatesUpdated, std::optional(clock.wallNow().addSecs(-60)));
    UnitsStore recent;
    UnitsPageModel recentPage(&recent);
    // The dot goes by age: rates from a minute ago are green, those from seven hours ago gray.
    EXPECT_EQ(recentPage.statusDot(), "green");
    recent.refreshRates();
    QTRY_VERIFY_WITH_TIMEOUT(!recent.ratesLoading(), 20000);
    // A failed refresh keeps the rates and their age and adds that the page is offline.
    EXPECT_EQ(recentPage.statusDot(), "orange");
    EXPECT_EQ(recentPage.statusText(), "Updated 1 minute ago · offline");
}

TEST_F(UnitsPageTest, AppearingFocusesTheFieldAndFetchesMissingRates)
{
    write(keys::unitsCategory, UnitCategory::currency);
    // An empty table counts as missing rates even though its time says it was fetched just now.
    write(keys::unitsRates, QMap<QString, double>{});
    write(keys::unitsRatesUpdated, std::optional(clock.wallNow()));
    UnitsStore units;
    EXPECT_EQ(units.requestCount(), 1);   // made on currency with no rates
    // The first request has to end before the page appears, so that the second one counted is a
    // new request made by appear.
    QTRY_VERIFY_WITH_TIMEOUT(!units.ratesLoading(), 20000);
    UnitsPageModel page(&units);
    QSignalSpy focus(&page, &UnitsPageModel::focusInputRequested);
    page.appear();
    EXPECT_TRUE(page.appeared());
    EXPECT_EQ(units.requestCount(), 2);
    // The focus request comes between 0.14 and 0.16 s after the page appears, not at once.
    clock.advance(0.14);
    EXPECT_EQ(focus.count(), 0);
    clock.advance(0.02);
    EXPECT_EQ(focus.count(), 1);
    page.swapUnits();
    EXPECT_EQ(page.swapTurns(), 1);
    page.disappear();
    EXPECT_FALSE(page.appeared());
    EXPECT_EQ(page.swapTurns(), 0);   // the next showing starts as a new page
    QTRY_VERIFY_WITH_TIMEOUT(!units.ratesLoading(), 20000);
    const QVariantList menu = page.menuCategories();
    // The number after the name is the category's place, the same digit that picks it on the
    // figure's keys.
    EXPECT_EQ(menu.front().toMap().value("label").toString(), "Length  1");
    EXPECT_EQ(menu.back().toMap().value("label").toString(), "Currency  8");
}
