#pragma once

#include "tools/units/UnitTable.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>

namespace tindral {

// Reads one typed text of the converter ("5 ft to cm", "$20 in inr", "12*3 kg", "kg to lb")
// into an amount, an optional source unit and an optional target unit. Pure functions over
// the unit table; nothing here keeps state.
namespace UnitsParser {

struct Parsed {
    std::optional<double> value;
    const UnitDef* from = nullptr;   // points into the unit table
    const UnitDef* to = nullptr;
};

// Deeper nesting than this (parentheses, signs, powers) gives no value.
constexpr int maxNesting = 256;

Parsed parse(const QString& text);
// The unit a word names, or nullptr.
const UnitDef* lookup(QStringView token);
// The value of an arithmetic text, or none.
std::optional<double> evaluate(const QString& text);

// Lower-case key → unit, built once.
const QHash<QString, const UnitDef*>& keyIndex();
// The separators, in the order they are tried.
const QStringList& separators();

// Whitespace as the parser trims it: tabs and the Unicode space separators (not line breaks).
bool isBlank(QChar c);
QString trimmed(QStringView text);

} // namespace UnitsParser

} // namespace tindral
