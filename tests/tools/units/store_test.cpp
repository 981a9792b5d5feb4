/*
 * Exercises UnitsStore without a network: defaults, adoption of typed units, conversion,
 * formatting, copying and persistence. The tests move the fixture's clock by hand instead of
 * sleeping, and compare the store's state with the stored keys and a fake pasteboard. Stored
 * values are the link between instances: a test writes them before building a UnitsStore, or
 * builds a second one to play a relaunch. The fixture directs rate fetches to a loopback port, so
 * choosing currency cannot reach a real service.
 */
#include "TestSupport.h"
#include "UnitsTestSupport.h"
#include "support/FakePasteboard.h"

#include "tools/units/UnitsSettings.h"
#include "tools/units/UnitsStore.h"

#include <gtest/gtest.h>

using namespace tindral;

namespace {

class UnitsStoreTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Nothing here may reach the network.
        store->setObject(QStringLiteral("unitsRatesHost"), QStringLiteral("http://127.0.0.1:9"));
    }
    // Dereferences the lookup without a check, so the symbol must exist in the given category.
    const UnitDef& unit(UnitCategory c, const char* symbol) { return *UnitDef::find(c, QString::fromUtf8(symbol)); }
    // Side 0 is the source and side 1 the target, so the list reads as "from, to".
    QStringList pair(const UnitsStore& s) { return {s.unit(0).symbol, s.unit(1).symbol}; }
    FakePasteboard::Installed pasteboard;
};

} // namespace

TEST_F(UnitsStoreTest, FirstStartShowsKilometresToMiles)
{
    UnitsStore units;
    EXPECT_EQ(units.category(), UnitCategory::length);
    EXPECT_EQ(pair(units), QStringList({"km", "mi"}));
    EXPECT_EQ(units.input(), "100");
    EXPECT_FALSE(units.ratesLoading());
    // A stored pair that the table no longer has falls back to the default, and stays stored.
    write(keys::unitsPairs, QMap<QString, QStringList>{{"mass", {"kg", "furlong"}}, {"length", {"mm"}}});
    // Both stored pairs are unusable: "furlong" is not in the table and the length entry has one
    // symbol only. The pair is dropped as a whole, so length shows km and mi, not mm with a
    // default beside it.
    UnitsStore later;
    later.setCategory(UnitCategory::mass);
    EXPECT_EQ(pair(later), QStringList({"kg", "lb"}));
    later.setCategory(UnitCategory::length);
    EXPECT_EQ(pair(later), QStringList({"km", "mi"}));
    // Falling back must not write: showing the default leaves the stored entry as it was.
    EXPECT_EQ(read(keys::unitsPairs).value("mass"), QStringList({"kg", "furlong"}));
}

// Typing moves the category and the pair 0.35 s after the last keystroke.
TEST_F(UnitsStoreTest, AdoptsTypedUnitsAfterAPause)
{
    struct Case {
        const char* name;
        UnitCategory category;
        QStringList pairBefore;
        const char* text;
        UnitCategory categoryAfter;
        QStringList pairAfter;
    };
    // A typed source decides the category. If it equals the current target the sides swap, so "3
    // lb" on kg to lb gives lb to kg; otherwise the target stays, as with "3 oz". In a new
    // category the open side comes from that category's default, so "20 eur" gets INR. In the last
    // row cm cannot follow lb, and the default target lb is already the source, so the target
    // comes out as mg.
    const std::vector<Case> cases{
        {"both named", UnitCategory::mass, {"kg", "lb"}, "5 ft to cm", UnitCategory::length, {"ft", "cm"}},
        {"sides trade places", UnitCategory::mass, {"kg", "lb"}, "3 lb", UnitCategory::mass, {"lb", "kg"}},
        {"source replaced", UnitCategory::mass, {"kg", "lb"}, "3 oz", UnitCategory::mass, {"oz", "lb"}},
        {"another category", UnitCategory::length, {"km", "mi"}, "20 eur", UnitCategory::currency, {"EUR", "INR"}},
        {"only a target", UnitCategory::length, {"km", "mi"}, "5 to inr", UnitCategory::currency, {"USD", "INR"}},
        {"target of the category", UnitCategory::mass, {"kg", "lb"}, "5 to kg", UnitCategory::mass, {"lb", "kg"}},
        {"no units", UnitCategory::mass, {"kg", "lb"}, "12", UnitCategory::mass, {"kg", "lb"}},
        {"target of another category ignored", UnitCategory::length, {"km", "mi"}, "3 lb to cm",
         UnitCategory::mass, {"lb", "mg"}},
    };
    for (const Case& c : cases) {
        UnitsStore units;
        units.setPair(*UnitDef::find(c.category, c.pairBefore[0]), *UnitDef::find(c.category, c.pairBefore[1]),
                      c.category);
        units.inputChanged(QString::fromUtf8(c.text));
        // Stops just short of the 0.35 s wait; the next step of 0.02 s passes it at 0.36 s.
        clock.advance(0.34);
        EXPECT_EQ(units.category(), c.category) << c.name;
        clock.advance(0.02);
        EXPECT_EQ(units.category(), c.categoryAfter) << c.name;
        EXPECT_EQ(pair(units), c.pairAfter) << c.name;
        // The text itself is never changed by the adoption.
        EXPECT_EQ(units.input(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(read(keys::unitsInput), QString::fromUtf8(c.text)) << c.name;
        // Clears the pair for the next row. If EUR to INR stayed stored from "20 eur", the row "5
        // to inr" would start from EUR instead of the default USD.
        store->removeObject(keys::unitsPairs.name);
    }
}

TEST_F(UnitsStoreTest, EachKeystrokeRestartsTheWait)
{
    UnitsStore units;
    units.setCategory(UnitCategory::mass);
    units.inputChanged("5");
    // Each gap is below 0.35 s but together they make 0.9 s, so a wait that did not restart would
    // have ended by now. Adopting the half-typed "5 f" would have chosen temperature, as "f" names
    // °F.
    clock.advance(0.3);
    units.inputChanged("5 f");
    clock.advance(0.3);
    units.inputChanged("5 ft");
    clock.advance(0.3);
    EXPECT_EQ(units.category(), UnitCategory::mass);
    clock.advance(0.06);
    EXPECT_EQ(units.category(), UnitCategory::length);
    EXPECT_EQ(units.unit(0).symbol, "ft");
    // A text changed by other means since makes the pending adoption do nothing.
    units.inputChanged("3 kg");
    // The text is now "3", no longer the "3 kg" that the pending adoption was started for. When
    // its time comes the category stays at length instead of moving to mass.
    units.stripUnitsFromInput();
    EXPECT_EQ(units.input(), "3");
    clock.advance(1);
    EXPECT_EQ(units.category(), UnitCategory::length);
}

TEST_F(UnitsStoreTest, StripsTypedUnitsToTheBareValue)
{
    UnitsStore units;
    // The expression is evaluated, so "12*3 kg" leaves 36, and a target is removed with the
    // source. Text without a value stays untouched, even "$", which does name a unit.
    for (const auto& [text, after] : std::vector<std::pair<const char*, const char*>>{
             {"12*3 kg", "36"}, {"5 ft to cm", "5"}, {"100", "100"}, {"abc", "abc"}, {"$", "$"}}) {
        units.setInput(QString::fromUtf8(text));
        units.stripUnitsFromInput();
        EXPECT_EQ(units.input(), QString::fromUtf8(after)) << text;
    }
}

TEST_F(UnitsStoreTest, ConvertsWithTheRatesAndRefusesUnusableOnes)
{
    UnitsStore units;
    const UnitDef& usd = unit(UnitCategory::currency, "USD");
    const UnitDef& eur = unit(UnitCategory::currency, "EUR");
    const UnitDef& inr = unit(UnitCategory::currency, "INR");
    struct Case {
        const char* name;
        QMap<QString, double> rates;
        const UnitDef* from;
        const UnitDef* to;
        // Empty when the conversion must be refused.
        std::optional<double> result;
    };
    // Rates count units per one US dollar: 100 USD at 83 is 8300 INR, and 100 EUR at 0.5 is 200
    // USD. The dollar needs no entry, so USD to USD works with an empty table. A missing, zero or
    // negative rate on either side gives no result instead of an infinite or negative amount.
    const std::vector<Case> cases{
        {"usd to inr", {{"INR", 83}}, &usd, &inr, 8300},
        {"eur to usd", {{"EUR", 0.5}}, &eur, &usd, 200},
        {"empty rates", {}, &usd, &inr, std::nullopt},
        {"empty rates eur", {}, &eur, &usd, std::nullopt},
        {"usd to usd without rates", {}, &usd, &usd, 100},
        {"zero target rate", {{"INR", 0}}, &usd, &inr, std::nullopt},
        {"negative target rate", {{"INR", -83}, {"EUR", 0.5}}, &eur, &inr, std::nullopt},
        {"zero source rate", {{"EUR", 0}, {"INR", 83}}, &eur, &inr, std::nullopt},
    };
    for (const Case& c : cases) {
        write(keys::unitsRates, c.rates);
        // A new store for each row, so that it starts from the rates just written.
        UnitsStore s;
        const auto r = s.convert(*c.from, *c.to, 100);
        ASSERT_EQ(r.has_value(), c.result.has_value()) << c.name;
        if (c.result)
            EXPECT_DOUBLE_EQ(*r, *c.result) << c.name;
    }
    EXPECT_NEAR(*units.convert(unit(UnitCategory::temperature, "°C"), unit(UnitCategory::temperature, "°F"), 100), 212,
                1e-9);
    // Units of different categories have no common base, so there is no result.
    EXPECT_FALSE(units.convert(usd, unit(UnitCategory::length, "km"), 1));
}

TEST_F(UnitsStoreTest, FormatsValuesInTheLocale)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        double value;
        bool currency;
        const char* english;
        const char* german;
    };
    // Currency keeps two decimals, so 0.0000042 shows as 0.00, while a plain number of that size
    // turns to an exponent. Very large values use an exponent in both modes. 123456789012 is
    // rounded to nine significant digits. Grouping and decimal marks follow the locale, but the
    // exponent form keeps its point in German too.
    const std::vector<Case> cases{
        {0, false, "0", "0"},
        {2e12, false, "2e12", "2e12"},
        {1.5e12, true, "1.5e12", "1.5e12"},
        {0.0000042, false, "4.2e-06", "4.2e-06"},
        {0.0000042, true, "0.00", "0,00"},
        {12.5, true, "12.50", "12,50"},
        {62.137119, false, "62.1371", "62,1371"},
        {1234567.891, false, "1,234,567.89", "1.234.567,89"},
        {123456789012.0, false, "123,456,789,000", "123.456.789.000"},
        {1000, false, "1,000", "1.000"},
        {-2.5, false, "-2.5", "-2,5"},
        {8300, true, "8,300.00", "8.300,00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnitsStore::formatValue(c.value, c.currency, english), QString::fromUtf8(c.english)) << c.value;
        EXPECT_EQ(UnitsStore::formatValue(c.value, c.currency, german), QString::fromUtf8(c.german)) << c.value;
    }
    // The plain form has no grouping and no exponent, so 2e12 is written out in full. It rounds to
    // eight decimals and drops trailing zeros; a negative value that rounds to zero loses its
    // sign.
    const std::vector<std::pair<double, const char*>> plain{
        {36, "36"}, {0.5, "0.5"}, {1234567.25, "1234567.25"}, {0.000000001, "0"}, {0.123456789, "0.12345679"},
        {-0.000000001, "0"}, {2e12, "2000000000000"}};
    for (const auto& [value, text] : plain)
        EXPECT_EQ(UnitsStore::plainValue(value), QString::fromUtf8(text)) << value;
    // The C library's locale changes nothing.
    test::GermanCLocale commaLocale;
    // Runs only where the German locale could be set up. A formatter that followed LC_NUMERIC
    // would write "4,2e-06" and "0,5" here.
    if (commaLocale.ok()) {
        EXPECT_EQ(UnitsStore::formatValue(0.0000042, false, english), "4.2e-06");
        EXPECT_EQ(UnitsStore::plainValue(0.5), "0.5");
    }
}

TEST_F(UnitsStoreTest, CopiesTheConvertedValueAsPlainText)
{
    UnitsStore units;
    units.setInput("abc");
    EXPECT_FALSE(units.copyResult());
    EXPECT_TRUE(pasteboard.contents().isEmpty());
    units.setInput("100");
    units.setPair(unit(UnitCategory::length, "m"), unit(UnitCategory::length, "cm"), UnitCategory::length);
    EXPECT_TRUE(units.copyResult());
    // 100 m are 10000 cm, copied without the grouping mark that the displayed form has.
    EXPECT_EQ(pasteboard.contents().value("text/plain"), "10000");
    // The typed unit does not decide; the chosen pair does.
    units.setInput("1 km");
    // Only the number 1 is taken from "1 km": from m to cm it gives 100, where reading it as
    // kilometres would give 100000.
    EXPECT_TRUE(units.copyResult());
    EXPECT_EQ(pasteboard.contents().value("text/plain"), "100");
    // A currency without rates copies nothing.
    units.setCategory(UnitCategory::currency);
    // The pasteboard still holds the earlier 100, so its contents alone could not show whether
    // something was written again; the change count can.
    const int changes = pasteboard.changeCount();
    EXPECT_FALSE(units.copyResult());
    EXPECT_EQ(pasteboard.changeCount(), changes);
}

TEST_F(UnitsStoreTest, KeepsItsStateAcrossARelaunch)
{
    {
        // The inner scope destroys this store before the next is built, so what the second one
        // shows must have come from the stored settings.
        UnitsStore units;
        units.setPair(unit(UnitCategory::mass, "st"), unit(UnitCategory::mass, "g"), UnitCategory::mass);
        units.setInput("14");
    }
    UnitsStore again;
    EXPECT_EQ(again.category(), UnitCategory::mass);
    EXPECT_EQ(pair(again), QStringList({"st", "g"}));
    EXPECT_EQ(again.input(), "14");
    // Stored as the JSON text of the raw value.
    EXPECT_EQ(store->object("unitsCategory").toString(), "\"mass\"");
}
