/*
 * Checks the unit table and the text parser: the order and number of units, the words that name
 * them, their conversion factors, and the values and units read from typed text. The factors are
 * compared with the external "units" program, and that test skips itself where the program is
 * absent. Expectations for parsing and evaluating sit in two tables walked by checkTables(), which
 * runs once as is and once under a locale with a decimal comma. A separate test feeds the parser
 * extreme nesting, which must end in an empty result.
 */
#include "UnitsTestSupport.h"

#include "tools/units/UnitsParser.h"

#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

// Maps a null unit to "none", so a lookup that found nothing can be compared and printed without
// being dereferenced.
QString symbolOf(const UnitDef* u)
{
    return u ? u->symbol : QStringLiteral("none");
}

// Keeps the order of the table, which the caller compares as well as the contents.
QStringList symbols(UnitCategory c)
{
    QStringList list;
    for (const UnitDef& u : UnitDef::units(c))
        list << u.symbol;
    return list;
}

} // namespace

TEST(UnitTable, CategoriesListTheirUnitsInTableOrder)
{
    EXPECT_EQ(symbols(UnitCategory::length),
              QStringList({"mm", "cm", "m", "km", "in", "ft", "yd", "mi"}));
    EXPECT_EQ(symbols(UnitCategory::currency),
              QStringList({"USD", "EUR", "GBP", "INR", "JPY", "CAD", "AUD", "AED", "SGD", "CHF", "CNY"}));
    int count = 0;
    for (const auto& [c, units] : UnitDef::all())
        count += units.size();
    // The 55 are 41 measured units, 11 currencies and 3 temperatures. Adding a unit means changing
    // this number and, for a measured one, the list given to the units program.
    EXPECT_EQ(count, 55);
    // Identity is the symbol within the category.
    UnitDef other = *UnitDef::find(UnitCategory::length, "km");
    other.name = "Something else";
    other.aliases.clear();
    EXPECT_EQ(other, *UnitDef::find(UnitCategory::length, "km"));
    // Equal units must hash alike even when name and aliases differ; otherwise a hash container
    // could hold the same unit twice.
    EXPECT_EQ(qHash(other), qHash(*UnitDef::find(UnitCategory::length, "km")));
}

TEST(UnitTable, KeyIndexResolvesEveryDocumentedWord)
{
    // Pins the size of the index, so adding or removing a word in the table has to be matched
    // here.
    EXPECT_EQ(UnitsParser::keyIndex().size(), 206);
    // Several short words could name more than one unit and are settled here: "m" is the metre
    // while the minute needs "min", and "mb" is the megabyte while "mb/s" leads to the megabit.
    // Symbols such as "$" and the inch mark are words like the others.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"m", "m"},       {"metre", "m"},   {"meters", "m"},  {"min", "min"},   {"mins", "min"},
        {"minute", "min"}, {"mb", "MB"},    {"megabyte", "MB"}, {"mbit", "Mbit"}, {"mb/s", "Mbit"},
        {"c", "°C"},      {"f", "°F"},      {"k", "K"},       {"l", "L"},       {"t", "t"},
        {"g", "g"},       {"b", "B"},       {"s", "s"},       {"h", "h"},       {"d", "d"},
        {"w", "wk"},      {"y", "yr"},      {"ton", "t"},     {"tons", "t"},    {"cup", "cup"},
        {"cups", "cup"},  {"'", "ft"},      {"\"", "in"},     {"$", "USD"},     {"€", "EUR"},
        {"£", "GBP"},     {"₹", "INR"},     {"¥", "JPY"},     {"°c", "°C"},     {"fl oz", "fl oz"},
        {"fluid ounces", "fl oz"}, {"fl.oz", "fl oz"}, {"us dollar", "USD"}, {"metres / second", "m/s"},
        {"mi/h", "mph"},
    };
    for (const auto& [key, symbol] : cases)
        EXPECT_EQ(symbolOf(UnitsParser::lookup(QString::fromUtf8(key))), QString::fromUtf8(symbol)) << key;
    // A final "s" is dropped once; other words name nothing.
    EXPECT_EQ(symbolOf(UnitsParser::lookup(u"ozs")), "oz");
    // Case and surrounding spaces do not matter in a lookup.
    EXPECT_EQ(symbolOf(UnitsParser::lookup(u"  KGS ")), "kg");
    EXPECT_EQ(UnitsParser::lookup(u"furlong"), nullptr);
    // A text of spaces alone names nothing and must give null, not some unit with an empty key.
    EXPECT_EQ(UnitsParser::lookup(u"   "), nullptr);
}

TEST(UnitTable, HundredKilometresAreMiles)
{
    const UnitDef& km = *UnitDef::find(UnitCategory::length, "km");
    const UnitDef& mi = *UnitDef::find(UnitCategory::length, "mi");
    // Conversion takes two steps through the base unit: 100 km become 100000 m, and divided by
    // 1609.344 that is about 62.137 miles.
    const double miles = mi.dimension->fromBase(km.dimension->toBase(100));
    EXPECT_NEAR(miles, 62.1371192, 1e-7);
}

// Every measured unit against Debian's units program, each named in its terms.
TEST(UnitTable, AgreesWithTheUnitsProgram)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("units"));
    if (program.isEmpty())
        GTEST_SKIP() << "the units program is not installed (tools/debian-packages.txt)";
    // Runs the program once per question, with terse output so that only the number is printed, at
    // 15 digits so that its rounding stays far below the tolerance used later. If the output is
    // not a number, the check fails and the returned value is 0.
    auto ask = [&](const QString& from, const QString& to) -> double {
        QProcess p;
        p.start(program, {QStringLiteral("-t"), QStringLiteral("-d"), QStringLiteral("15"), from, to});
        EXPECT_TRUE(p.waitForFinished(30000));
        bool ok = false;
        const double v = QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble(&ok);
        EXPECT_TRUE(ok) << from.toStdString() << " → " << to.toStdString();
        return v;
    };
    struct Term {
        UnitCategory category;
        const char* symbol;
        const char* term;   // one of the unit, in the program's words
        const char* base;   // the category's base unit, in the program's words
    };
    // The terms are the program's own words where these mean the same as the table. The cup is
    // spelled out as 240 ml, and the year is the Julian one of 365.25 days, so a change to either
    // definition has to be made in both places.
    const std::vector<Term> terms{
        {UnitCategory::length, "mm", "mm", "m"},       {UnitCategory::length, "cm", "cm", "m"},
        {UnitCategory::length, "m", "m", "m"},         {UnitCategory::length, "km", "km", "m"},
        {UnitCategory::length, "in", "inch", "m"},     {UnitCategory::length, "ft", "ft", "m"},
        {UnitCategory::length, "yd", "yard", "m"},     {UnitCategory::length, "mi", "mile", "m"},
        {UnitCategory::mass, "mg", "mg", "kg"},        {UnitCategory::mass, "g", "g", "kg"},
        {UnitCategory::mass, "kg", "kg", "kg"},        {UnitCategory::mass, "t", "tonne", "kg"},
        {UnitCategory::mass, "oz", "oz", "kg"},        {UnitCategory::mass, "lb", "lb", "kg"},
        {UnitCategory::mass, "st", "stone", "kg"},     {UnitCategory::volume, "mL", "ml", "l"},
        {UnitCategory::volume, "L", "l", "l"},         {UnitCategory::volume, "tsp", "tsp", "l"},
        {UnitCategory::volume, "tbsp", "tbsp", "l"},   {UnitCategory::volume, "cup", "240 ml", "l"},
        {UnitCategory::volume, "fl oz", "floz", "l"},  {UnitCategory::volume, "pt", "pint", "l"},
        {UnitCategory::volume, "gal", "gallon", "l"},  {UnitCategory::speed, "m/s", "m/s", "m/s"},
        {UnitCategory::speed, "km/h", "km/hr", "m/s"}, {UnitCategory::speed, "mph", "mph", "m/s"},
        {UnitCategory::speed, "kn", "knot", "m/s"},    {UnitCategory::data, "B", "byte", "byte"},
        {UnitCategory::data, "KB", "kilobyte", "byte"}, {UnitCategory::data, "MB", "megabyte", "byte"},
        {UnitCategory::data, "GB", "gigabyte", "byte"}, {UnitCategory::data, "TB", "terabyte", "byte"},
        {UnitCategory::data, "GiB", "gibibyte", "byte"}, {UnitCategory::data, "Mbit", "megabit", "byte"},
        {UnitCategory::time, "ms", "ms", "s"},         {UnitCategory::time, "s", "s", "s"},
        {UnitCategory::time, "min", "min", "s"},       {UnitCategory::time, "h", "hr", "s"},
        {UnitCategory::time, "d", "day", "s"},         {UnitCategory::time, "wk", "week", "s"},
        {UnitCategory::time, "yr", "julianyear", "s"},
    };
    int measured = 0;
    // Currencies have no fixed factor, and temperatures need an offset that a comparison of one
    // unit cannot describe, so both stay out of the count. The count makes the test fail when a
    // measured unit is missing from the list.
    for (const auto& [c, units] : UnitDef::all())
        if (c != UnitCategory::currency && c != UnitCategory::temperature)
            measured += units.size();
    EXPECT_EQ(int(terms.size()), measured);
    for (const Term& t : terms) {
        const UnitDef* u = UnitDef::find(t.category, QString::fromUtf8(t.symbol));
        // Stops the test here, because the pointer is dereferenced just below.
        ASSERT_NE(u, nullptr) << t.symbol;
        const double expected = ask(QStringLiteral("1 ") + t.term, QString::fromUtf8(t.base));
        // The tolerance is relative, as the factors span many orders of magnitude: for the mile,
        // 1609.344 m, it is about 0.0000016 m.
        EXPECT_NEAR(u->dimension->toBase(1), expected, std::fabs(expected) * 1e-9) << t.symbol;
    }
    // Temperatures by offset: 37 of each in kelvin.
    const std::vector<std::pair<const char*, const char*>> temperatures{
        {"°C", "tempC(37)"}, {"°F", "tempF(37)"}, {"K", "37 K"}};
    // The tempC() and tempF() forms convert a point on the scale, not a difference, so the offset
    // is tested along with the factor: 37 °C must come out as 310.15 K.
    for (const auto& [symbol, term] : temperatures) {
        const UnitDef* u = UnitDef::find(UnitCategory::temperature, QString::fromUtf8(symbol));
        const double expected = ask(QString::fromUtf8(term), QStringLiteral("K"));
        EXPECT_NEAR(u->dimension->toBase(37), expected, expected * 1e-9) << symbol;
    }
}

namespace {

struct ParseCase {
    const char* text;
    // Empty when the text must give no value; a null `from` or `to` likewise means that no such
    // unit is expected.
    std::optional<double> value;
    const char* from;
    const char* to;
};

const std::vector<ParseCase>& parseCases()
{
    // A unit without a number counts as one, so "kg to lb" has the value 1, but a lone "$" gives a
    // unit and no value. Commas are dropped as grouping marks, which turns "1,5" into 15. "in" can
    // be the inch or the separator: "5 in to cm" reads as inches, while "5 in in cm" yields just
    // the 5. A separator with nothing after it, as in "5 ft to", spoils the whole text.
    static const std::vector<ParseCase> cases{
        {"5 ft to cm", 5, "ft", "cm"},
        {"$20 in inr", 20, "USD", "INR"},
        {"12*3 kg", 36, "kg", nullptr},
        {"kg to lb", 1, "kg", "lb"},
        {"100", 100, nullptr, nullptr},
        {"", std::nullopt, nullptr, nullptr},
        {"5 FT TO CM", 5, "ft", "cm"},
        {"5 in to cm", 5, "in", "cm"},
        {"5 in in cm", 5, nullptr, nullptr},
        {"5 ft -> m", 5, "ft", "m"},
        {"5 ft → m", 5, "ft", "m"},
        {"5ft=m", 5, "ft", "m"},
        {"5 ft to", std::nullopt, nullptr, nullptr},
        {"1,000 km", 1000, "km", nullptr},
        {"1,5 kg", 15, "kg", nullptr},
        {"50%", 0.5, nullptr, nullptr},
        {"50% kg", std::nullopt, nullptr, nullptr},
        {"1e3 m", 1000, "m", nullptr},
        {"2E-3", 0.002, nullptr, nullptr},
        {"1e", std::nullopt, nullptr, nullptr},
        {".5", 0.5, nullptr, nullptr},
        {"5.", 5, nullptr, nullptr},
        {"1.2.3", std::nullopt, nullptr, nullptr},
        {"€5", 5, "EUR", nullptr},
        {"$", std::nullopt, "USD", nullptr},
        {"20$", 20, "USD", nullptr},
        {"3 ozs", 3, "oz", nullptr},
        {"3 kgs", 3, "kg", nullptr},
        {"1\t+ 2", std::nullopt, nullptr, nullptr},
        // The alias's own dot does not end the number.
        {"5 fl.oz", 5, "fl oz", nullptr},
        {"5 fl oz to ml", 5, "fl oz", "mL"},
        {"  7 km  ", 7, "km", nullptr},
    };
    return cases;
}

const std::vector<std::pair<const char*, std::optional<double>>>& evaluateCases()
{
    // Powers group to the right, so 2^3^2 is 2^9 = 512, and bind tighter than a leading minus, so
    // -2^2 is -4. Subtraction and division group to the left: 10-2-3 is 5. Results that are not
    // finite, such as 1/0 or 10^400, give no value. There is no implied multiplication, so 2(3)
    // fails, and digits outside ASCII are not read.
    static const std::vector<std::pair<const char*, std::optional<double>>> cases{
        {"2^3^2", 512},  {"-2^2", -4},     {"(-2)^2", 4},    {"(1+2)*3", 9},    {"10-2-3", 5},
        {"8/2/2", 2},    {"6÷2×3", 9},     {"2x3", 6},       {"2^-1", 0.5},     {"1/0", std::nullopt},
        {"0/0", std::nullopt}, {"10^400", std::nullopt}, {"1e", std::nullopt}, {"2(3)", std::nullopt},
        {"(2+3", std::nullopt}, {"50%", 0.5}, {"1.5", 1.5},  {"3 − 1", 2},      {"+4", 4},
        {"1e400", std::nullopt}, {"", std::nullopt}, {"٣", std::nullopt},
    };
    return cases;
}

void checkTables()
{
    for (const ParseCase& c : parseCases()) {
        const auto parsed = UnitsParser::parse(QString::fromUtf8(c.text));
        // Compares presence first and leaves the helper on a mismatch, since the next lines
        // dereference the value. The rows after a failed one are then not checked.
        ASSERT_EQ(parsed.value.has_value(), c.value.has_value()) << c.text;
        if (c.value)
            EXPECT_DOUBLE_EQ(*parsed.value, *c.value) << c.text;
        EXPECT_EQ(symbolOf(parsed.from), c.from ? QString::fromUtf8(c.from) : QStringLiteral("none")) << c.text;
        EXPECT_EQ(symbolOf(parsed.to), c.to ? QString::fromUtf8(c.to) : QStringLiteral("none")) << c.text;
    }
    for (const auto& [text, value] : evaluateCases()) {
        const auto v = UnitsParser::evaluate(QString::fromUtf8(text));
        ASSERT_EQ(v.has_value(), value.has_value()) << text;
        if (value)
            EXPECT_DOUBLE_EQ(*v, *value) << text;
    }
}

} // namespace

TEST(UnitsParser, ReadsTheDocumentedTexts)
{
    checkTables();
}

// Numbers are read in the C locale whatever LC_NUMERIC says: "1.5" stays 1.5 under a
// comma decimal mark.
TEST(UnitsParser, ReadsTheSameUnderACommaLocale)
{
    test::GermanCLocale german;
    if (!german.ok())
        GTEST_SKIP() << "de_DE.UTF-8 could not be made with localedef";
    // Confirms that the C library really uses the comma now; without this the second run could
    // pass without testing anything new.
    ASSERT_EQ(std::string(localeconv()->decimal_point), ",");
    checkTables();
}

// A pasted wall of brackets or signs gives no value instead of overflowing the stack.
TEST(UnitsParser, DeepNestingGivesNoValue)
{
    // Brackets and leading signs can both be repeated without end, and a recursive reader goes one
    // level deeper for each.
    for (char16_t c : {u'(', u'-', u'+'}) {
        const QString text(100000, QChar(c));
        EXPECT_FALSE(UnitsParser::parse(text).value.has_value());
        // With the 1 appended, the rows of signs are well formed and would have a plain value if
        // depth did not matter, so only the nesting limit can refuse them.
        EXPECT_FALSE(UnitsParser::evaluate(text + QStringLiteral("1")).has_value());
    }
    EXPECT_FALSE(UnitsParser::evaluate(QStringLiteral("2") + QString(100000, u'^') ).has_value());
    QString chain;
    // Builds 2^2^...^1, which is correct text. Because powers group to the right, each link nests
    // inside the one before it, so a long chain is as deep as a wall of brackets.
    for (int i = 0; i < 100000; ++i)
        chain += QStringLiteral("2^");
    EXPECT_FALSE(UnitsParser::evaluate(chain + QStringLiteral("1")).has_value());
    // Nesting within the limit still reads.
    const int depth = UnitsParser::maxNesting - 2;
    // Stays two levels below maxNesting, so the 7 must still come through its brackets; the limit
    // may refuse only what is deeper.
    EXPECT_EQ(UnitsParser::evaluate(QString(depth, u'(') + QStringLiteral("7") + QString(depth, u')')), 7.0);
}
