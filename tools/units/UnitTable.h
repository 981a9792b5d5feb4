#pragma once

#include "tools/units/UnitCategory.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tindral {

// How a unit converts to its category's base unit (metre, kilogram, kelvin, litre, metre per
// second, byte, second): base = value × coefficient + offset. Only temperatures have an offset.
struct UnitDimension {
    double coefficient = 1;
    double offset = 0;

    double toBase(double value) const { return value * coefficient + offset; }
    double fromBase(double base) const { return (base - offset) / coefficient; }
};

// One unit of the converter. Its identity is the symbol within its category; the name, the
// dimension and the aliases take no part in equality.
struct UnitDef {
    QString symbol;
    QString name;
    UnitCategory category = UnitCategory::length;
    std::optional<UnitDimension> dimension;   // none for currencies
    QStringList aliases;                      // lower-case words that name the unit

    QString id() const { return symbol; }
    bool operator==(const UnitDef& other) const { return symbol == other.symbol && category == other.category; }

    // The table: every category with its units in table order, built once.
    static const std::vector<std::pair<UnitCategory, QList<UnitDef>>>& all();
    // The category's units in table order.
    static const QList<UnitDef>& units(UnitCategory category);
    // The unit of `category` with `symbol`, or nullptr.
    static const UnitDef* find(UnitCategory category, const QString& symbol);
};

size_t qHash(const UnitDef& unit, size_t seed = 0);

namespace unitcategory {

// Every category, in order (the figure's keys, the menu, every category list).
const QList<UnitCategory>& allCases();
QString rawValue(UnitCategory category);
std::optional<UnitCategory> fromRawValue(const QString& raw);
// "Length", "Weight", …
QString title(UnitCategory category);
// The symbol image's name ("ruler", "scalemass", …).
QString systemImage(UnitCategory category);
// The figure's key label ("LEN", "KG", "°C", …).
QString keyLabel(UnitCategory category);
// The default pair of a category: [from symbol, to symbol].
QStringList defaultPair(UnitCategory category);

} // namespace unitcategory

} // namespace tindral
