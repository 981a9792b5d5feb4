#pragma once

#include <QString>
#include <QStringList>

namespace tindral {

// Symbol names used across the interface (the names of the symbol set the design was
// drawn with, e.g. "gear", "tray.fill", "speaker.wave.2.fill") mapped to the bundled
// open-licensed SVG icons under :/resources/symbols/. A name ending in ".fill" maps to
// a filled icon, others to the regular (outlined) weight.
namespace symbols {

// Resource path of the icon for `name` (":/resources/symbols/….svg"). An unknown name
// gives the fallback icon and writes one diagnostic line the first time it is asked for.
// Thread-safe (image providers may ask from a loader thread).
QString filePath(const QString& name);

// Whether `name` has an icon of its own.
bool isKnown(const QString& name);

// Resource path of the icon drawn for names without one.
QString fallbackFilePath();

// Every name the table maps, in table order.
QStringList knownNames();

} // namespace symbols
} // namespace tindral
