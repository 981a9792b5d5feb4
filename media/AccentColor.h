#pragma once

#include <QByteArray>
#include <QColor>
#include <optional>

namespace tindral {

// The one tint colour of the interface: the user's custom accent colour while
// "useCustomAccentColor" is on and "customAccentColorData" holds a colour, else the
// desktop's highlight colour. Read on every call.
QColor effectiveAccentColor();

// The stored form of the custom colour: "#AARRGGBB" text, as Qt writes it.
QByteArray encodeAccentColor(const QColor& color);
// nullopt for anything but that form.
std::optional<QColor> decodeAccentColor(const QByteArray& data);

// The desktop's highlight colour.
QColor systemAccentColor();

} // namespace tindral
