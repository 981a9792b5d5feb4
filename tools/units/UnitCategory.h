/*
 * Lists the eight kinds of quantity the converter handles and ties each to the text it is stored
 * under, which the unitcategory functions search in both directions.
 */
#pragma once

#include "platform/TypedSettings.h"

namespace tindral {

// Categories of the unit converter.
enum class UnitCategory { length, mass, temperature, volume, speed, data, time, currency };
template<>
struct EnumInfo<UnitCategory> {
    using Raw = QString;
    static constexpr StoredAs stored = StoredAs::JsonRawValue;
    static constexpr const char* name = "UnitCategory";
    static const std::vector<std::pair<UnitCategory, QString>>& cases()
    {
        // The row order is the order allCases() hands out, so it also places the figure's keys; an
        // enumerator without a row gets an empty raw value.
        static const std::vector<std::pair<UnitCategory, QString>> c{
            {UnitCategory::length, QStringLiteral("length")},
            {UnitCategory::mass, QStringLiteral("mass")},
            {UnitCategory::temperature, QStringLiteral("temperature")},
            {UnitCategory::volume, QStringLiteral("volume")},
            {UnitCategory::speed, QStringLiteral("speed")},
            {UnitCategory::data, QStringLiteral("data")},
            {UnitCategory::time, QStringLiteral("time")},
            {UnitCategory::currency, QStringLiteral("currency")},
        };
        return c;
    }
};

} // namespace tindral
