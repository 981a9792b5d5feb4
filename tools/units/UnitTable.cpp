/*
 * Holds the converter's units with their factors to a base unit and the texts that go with each
 * category. The table is built on the first call of UnitDef::all(); units() and find() then return
 * references and pointers into it, without copying. The unitcategory functions take their order
 * and raw values from EnumInfo, and their display texts from one switch each. Currencies are
 * listed without a dimension, so their conversion needs rates from outside the table.
 */
#include "UnitTable.h"

namespace tindral {

namespace {

// Builds one row. The texts are decoded as UTF-8 because symbols and aliases such as "°C" and "€"
// are not ASCII.
UnitDef unit(const char* symbol, const char* name, UnitCategory category, std::optional<UnitDimension> dimension,
             std::initializer_list<const char*> aliases)
{
    UnitDef u;
    u.symbol = QString::fromUtf8(symbol);
    u.name = QString::fromUtf8(name);
    u.category = category;
    u.dimension = dimension;
    for (const char* a : aliases)
        u.aliases << QString::fromUtf8(a);
    return u;
}

UnitDimension factor(double coefficient)
{
    return {coefficient, 0};
}

// Exact definitions: the international yard and pound, the US liquid gallon (231 cubic inches)
// and its parts, the nautical mile. The cup is the metric-labelled 240 mL cup.
constexpr double yard = 0.9144;
// The constants are in the base units of the table (metres, kilograms, litres), so a row only
// divides or multiplies them: an inch is 0.9144 / 36 = 0.0254 m.
constexpr double pound = 0.45359237;
constexpr double gallon = 3.785411784;   // litres
// 3.785411784 / 128 ≈ 0.0295735 litres; the spoon sizes below are derived from it.
constexpr double fluidOunce = gallon / 128;

// The category is given twice, as the key of the group and in each unit. Both must agree: units()
// searches by the key, while equality and hashing use the unit's own field. Symbols must be unique
// within a group, since find() stops at the first match.
std::vector<std::pair<UnitCategory, QList<UnitDef>>> makeTable()
{
    using C = UnitCategory;
    std::vector<std::pair<UnitCategory, QList<UnitDef>>> t;
    t.push_back({C::length,
                 {
                     unit("mm", "Millimetres", C::length, factor(0.001), {"millimeter", "millimeters", "millimetre"}),
                     unit("cm", "Centimetres", C::length, factor(0.01), {"centimeter", "centimeters", "centimetre"}),
                     unit("m", "Metres", C::length, factor(1), {"meter", "meters", "metre", "metres"}),
                     unit("km", "Kilometres", C::length, factor(1000), {"kilometer", "kilometers", "kilometre", "kms"}),
                     unit("in", "Inches", C::length, factor(yard / 36), {"inch", "inches", "\""}),
                     unit("ft", "Feet", C::length, factor(yard / 3), {"foot", "feet", "'"}),
                     unit("yd", "Yards", C::length, factor(yard), {"yard", "yards"}),
                     unit("mi", "Miles", C::length, factor(yard * 1760), {"mile", "miles"}),
                 }});
    // The base is the kilogram, not the gram, hence 0.001 for "g". "ton" and "tons" name the tonne
    // of 1000 kg here.
    t.push_back({C::mass,
                 {
                     unit("mg", "Milligrams", C::mass, factor(1e-6), {"milligram", "milligrams"}),
                     unit("g", "Grams", C::mass, factor(0.001), {"gram", "grams", "gm"}),
                     unit("kg", "Kilograms", C::mass, factor(1), {"kilogram", "kilograms", "kilo", "kilos", "kgs"}),
                     unit("t", "Tonnes", C::mass, factor(1000), {"tonne", "tonnes", "ton", "tons"}),
                     unit("oz", "Ounces", C::mass, factor(pound / 16), {"ounce", "ounces"}),
                     unit("lb", "Pounds", C::mass, factor(pound), {"pound", "pounds", "lbs"}),
                     unit("st", "Stone", C::mass, factor(pound * 14), {"stone", "stones"}),
                 }});
    // Kelvin is the base, so Celsius and Fahrenheit need an offset. 32 °F gives 32 × 5/9 + 459.67
    // × 5/9 = 273.15 K, and 273.15 − 273.15 = 0 °C. The divisions are written with decimals
    // because 5 / 9 in integers is 0.
    t.push_back({C::temperature,
                 {
                     unit("°C", "Celsius", C::temperature, UnitDimension{1, 273.15}, {"c", "celsius", "degc"}),
                     unit("°F", "Fahrenheit", C::temperature, UnitDimension{5.0 / 9.0, 459.67 * 5.0 / 9.0},
                          {"f", "fahrenheit", "degf"}),
                     unit("K", "Kelvin", C::temperature, factor(1), {"kelvin"}),
                 }});
    // Spoons, fluid ounces, pints and gallons follow the US gallon: a pint is 3.785411784 / 8 ≈
    // 0.4732 L, or 16 fl oz. The cup does not, so one cup converts to about 8.12 fl oz rather than
    // 8.
    t.push_back({C::volume,
                 {
                     unit("mL", "Millilitres", C::volume, factor(0.001), {"ml", "milliliter", "milliliters"}),
                     unit("L", "Litres", C::volume, factor(1), {"l", "liter", "liters", "litre", "litres"}),
                     unit("tsp", "Teaspoons", C::volume, factor(fluidOunce / 6), {"teaspoon", "teaspoons"}),
                     unit("tbsp", "Tablespoons", C::volume, factor(fluidOunce / 2), {"tablespoon", "tablespoons"}),
                     unit("cup", "Cups", C::volume, factor(0.24), {"cups"}),
                     unit("fl oz", "Fluid ounces", C::volume, factor(fluidOunce), {"floz", "fl.oz"}),
                     unit("pt", "Pints", C::volume, factor(gallon / 8), {"pint", "pints"}),
                     unit("gal", "Gallons", C::volume, factor(gallon), {"gallon", "gallons"}),
                 }});
    // The base is metres per second, so hourly speeds are divided by 3600 s. 60 mph is 60 ×
    // 1609.344 / 3600 = 26.8224 m/s, which is 96.56 km/h.
    t.push_back({C::speed,
                 {
                     unit("m/s", "Metres / second", C::speed, factor(1), {"mps"}),
                     unit("km/h", "Kilometres / hour", C::speed, factor(1 / 3.6), {"kmh", "kph", "kmph"}),
                     unit("mph", "Miles / hour", C::speed, factor(yard * 1760 / 3600), {"mi/h"}),
                     unit("kn", "Knots", C::speed, factor(1852.0 / 3600.0), {"knot", "knots", "kt"}),
                 }});
    // The base is the byte. KB to TB are powers of 1000 and GiB is 1024³, so 1 GiB is 1.073741824
    // GB. A megabit is 10⁶ / 8 = 125000 bytes, which makes 100 Mbit 12.5 MB.
    t.push_back({C::data,
                 {
                     unit("B", "Bytes", C::data, factor(1), {"byte", "bytes"}),
                     unit("KB", "Kilobytes", C::data, factor(1e3), {"kb", "kilobyte", "kilobytes"}),
                     unit("MB", "Megabytes", C::data, factor(1e6), {"mb", "megabyte", "megabytes"}),
                     unit("GB", "Gigabytes", C::data, factor(1e9), {"gb", "gigabyte", "gigabytes", "gig", "gigs"}),
                     unit("TB", "Terabytes", C::data, factor(1e12), {"tb", "terabyte", "terabytes"}),
                     unit("GiB", "Gibibytes", C::data, factor(1073741824.0), {"gib"}),
                     unit("Mbit", "Megabits", C::data, factor(1e6 / 8), {"mbit", "mbits", "megabit", "megabits", "mb/s"}),
                 }});
    // The year is 365.25 days: 365.25 × 86400 = 31557600 s. One year therefore converts to 365.25
    // d, not 365.
    t.push_back({C::time,
                 {
                     unit("ms", "Milliseconds", C::time, factor(0.001), {"millisecond", "milliseconds"}),
                     unit("s", "Seconds", C::time, factor(1), {"sec", "secs", "second", "seconds"}),
                     unit("min", "Minutes", C::time, factor(60), {"mins", "minute", "minutes"}),
                     unit("h", "Hours", C::time, factor(3600), {"hr", "hrs", "hour", "hours"}),
                     unit("d", "Days", C::time, factor(86400), {"day", "days"}),
                     unit("wk", "Weeks", C::time, factor(604800), {"w", "week", "weeks"}),
                     unit("yr", "Years", C::time, factor(31557600), {"y", "year", "years"}),
                 }});
    // No dimension: a fixed factor cannot describe an exchange rate, so code that reads the
    // dimension must handle its absence. "pound" is missing from the aliases of GBP because the
    // mass group uses it.
    t.push_back({C::currency,
                 {
                     unit("USD", "US dollar", C::currency, std::nullopt, {"$", "usd", "dollar", "dollars"}),
                     unit("EUR", "Euro", C::currency, std::nullopt, {"€", "eur", "euro", "euros"}),
                     unit("GBP", "British pound", C::currency, std::nullopt, {"£", "gbp", "quid"}),
                     unit("INR", "Indian rupee", C::currency, std::nullopt, {"₹", "inr", "rs", "rupee", "rupees"}),
                     unit("JPY", "Japanese yen", C::currency, std::nullopt, {"¥", "jpy", "yen"}),
                     unit("CAD", "Canadian dollar", C::currency, std::nullopt, {"cad"}),
                     unit("AUD", "Australian dollar", C::currency, std::nullopt, {"aud"}),
                     unit("AED", "UAE dirham", C::currency, std::nullopt, {"aed", "dirham"}),
                     unit("SGD", "Singapore dollar", C::currency, std::nullopt, {"sgd"}),
                     unit("CHF", "Swiss franc", C::currency, std::nullopt, {"chf", "franc"}),
                     unit("CNY", "Chinese yuan", C::currency, std::nullopt, {"cny", "yuan", "rmb"}),
                 }});
    return t;
}

} // namespace

// The static is initialised once, even if two threads arrive together, and is never changed
// afterwards. References and pointers into it therefore stay valid until the program's static
// objects are destroyed.
const std::vector<std::pair<UnitCategory, QList<UnitDef>>>& UnitDef::all()
{
    static const auto table = makeTable();
    return table;
}

// A linear search by the group's key. A category without a group gets a shared empty list, so the
// returned reference has something to refer to in that case too.
const QList<UnitDef>& UnitDef::units(UnitCategory category)
{
    // Bound by reference: returning a list from a copied pair would leave the caller with a
    // dangling reference.
    for (const auto& [c, list] : all())
        if (c == category)
            return list;
    static const QList<UnitDef> none;
    return none;
}

// Matches the symbol exactly, including case, and ignores aliases: "mL" is found among the
// volumes, "ml" is not. The pointer leads into the static table, so the caller must not delete it.
const UnitDef* UnitDef::find(UnitCategory category, const QString& symbol)
{
    for (const UnitDef& u : units(category))
        if (u.symbol == symbol)
            return &u;
    return nullptr;
}

// Hashes the same two fields that operator== compares, so equal units get equal hashes. If
// equality ever takes in another field, this may stay as it is; if it drops one, that field must
// go from here too.
size_t qHash(const UnitDef& unit, size_t seed)
{
    return qHashMulti(seed, unit.symbol, unitcategory::rawValue(unit.category));
}

namespace unitcategory {

// Derived from the EnumInfo rows, so there is no second list to keep in step. The figure uses
// positions in this list as key numbers, so reordering the rows moves its keys.
const QList<UnitCategory>& allCases()
{
    static const QList<UnitCategory> cases = [] {
        QList<UnitCategory> list;
        for (const auto& [c, raw] : EnumInfo<UnitCategory>::cases())
            list << c;
        return list;
    }();
    return cases;
}

// A value that has no row, such as one cast from an integer out of range, gives an empty string.
QString rawValue(UnitCategory category)
{
    for (const auto& [c, raw] : EnumInfo<UnitCategory>::cases())
        if (c == category)
            return raw;
    return {};
}

// The reverse of rawValue(). The comparison is exact, so "Length" or an unknown word from a stored
// setting gives nullopt and the caller picks a fallback.
std::optional<UnitCategory> fromRawValue(const QString& raw)
{
    for (const auto& [c, r] : EnumInfo<UnitCategory>::cases())
        if (r == raw)
            return c;
    return std::nullopt;
}

// The switch has no default, which lets a compiler warn about an enumerator that was added but not
// handled; the return after it covers values outside the enum.
QString title(UnitCategory category)
{
    switch (category) {
    case UnitCategory::length: return QStringLiteral("Length");
    // The shown word differs from the raw value "mass", so a title cannot be passed back to
    // fromRawValue().
    case UnitCategory::mass: return QStringLiteral("Weight");
    case UnitCategory::temperature: return QStringLiteral("Temperature");
    case UnitCategory::volume: return QStringLiteral("Volume");
    case UnitCategory::speed: return QStringLiteral("Speed");
    case UnitCategory::data: return QStringLiteral("Data");
    case UnitCategory::time: return QStringLiteral("Time");
    case UnitCategory::currency: return QStringLiteral("Currency");
    }
    return {};
}

QString systemImage(UnitCategory category)
{
    switch (category) {
    case UnitCategory::length: return QStringLiteral("ruler");
    case UnitCategory::mass: return QStringLiteral("scalemass");
    case UnitCategory::temperature: return QStringLiteral("thermometer.medium");
    case UnitCategory::volume: return QStringLiteral("drop");
    case UnitCategory::speed: return QStringLiteral("gauge.with.dots.needle.67percent");
    case UnitCategory::data: return QStringLiteral("externaldrive");
    case UnitCategory::time: return QStringLiteral("clock");
    case UnitCategory::currency: return QStringLiteral("dollarsign.circle");
    }
    return {};
}

// Labels are at most three characters, to fit a key cap. They are not unit symbols: "HR" would not
// be found by find(), where the hour is "h".
QString keyLabel(UnitCategory category)
{
    switch (category) {
    case UnitCategory::length: return QStringLiteral("LEN");
    case UnitCategory::mass: return QStringLiteral("KG");
    case UnitCategory::temperature: return QStringLiteral("°C");
    case UnitCategory::volume: return QStringLiteral("VOL");
    case UnitCategory::speed: return QStringLiteral("SPD");
    case UnitCategory::data: return QStringLiteral("GB");
    case UnitCategory::time: return QStringLiteral("HR");
    case UnitCategory::currency: return QStringLiteral("FX");
    }
    return {};
}

// Each string must equal a symbol of the same category in the table, including case and the degree
// sign, or find() returns nullptr for it. Index 0 is the unit converted from, index 1 the unit
// converted to.
QStringList defaultPair(UnitCategory category)
{
    switch (category) {
    case UnitCategory::length: return {QStringLiteral("km"), QStringLiteral("mi")};
    case UnitCategory::mass: return {QStringLiteral("kg"), QStringLiteral("lb")};
    case UnitCategory::temperature: return {QStringLiteral("°C"), QStringLiteral("°F")};
    case UnitCategory::volume: return {QStringLiteral("L"), QStringLiteral("gal")};
    case UnitCategory::speed: return {QStringLiteral("km/h"), QStringLiteral("mph")};
    case UnitCategory::data: return {QStringLiteral("GB"), QStringLiteral("MB")};
    case UnitCategory::time: return {QStringLiteral("h"), QStringLiteral("min")};
    case UnitCategory::currency: return {QStringLiteral("USD"), QStringLiteral("INR")};
    }
    return {};
}

} // namespace unitcategory

} // namespace tindral
