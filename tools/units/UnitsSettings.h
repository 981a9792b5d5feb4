/*
 * Binds the converter's persisted values to a key name, a value type and a starting value;
 * UnitsStore reads them all in its constructor and writes them back as the user or a fetch changes
 * them.
 */
#pragma once

// Settings of the unit converter.

#include "tools/units/UnitCategory.h"
#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<UnitCategory> unitsCategory{"unitsCategory", UnitCategory::length};
inline const Key<QMap<QString, QStringList>> unitsPairs{"unitsPairs", QMap<QString, QStringList>({})};
inline const Key<QString> unitsInput{"unitsInput", QStringLiteral("100")};
inline const Key<QMap<QString, double>> unitsRates{"unitsRates", QMap<QString, double>({})};
inline const Key<std::optional<QDateTime>> unitsRatesUpdated{"unitsRatesUpdated", std::optional<QDateTime>(std::nullopt)};

} // namespace tindral::keys
