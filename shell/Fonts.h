#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace tindral {

// Registers the bundled interface fonts (Geist Regular, Medium, SemiBold and Bold, from
// :/resources/fonts, and the same four as "Geist Tabular", whose digits all have one width,
// for times and counters) with the application's font database and returns their family
// names, and makes Geist the application's default face (so every text that names no
// family is drawn in it). Registers once per run; later calls return the same families. A font that
// fails to load is reported as a diagnostic line and left out. Needs a QGuiApplication.
QStringList registerBundledFonts();

// A font file a feature brings along (a resource path), registered with the bundled fonts,
// so that it joins the font database before any text is laid out: a face added once texts
// exist has every text laid out anew and the glyph caches emptied. Call it when the feature
// registers; once the bundled fonts are in, it is registered at once.
void addBundledFontFile(const QString& path);
// The family a file given to addBundledFontFile() was registered under; empty before it is
// registered or when it failed to load.
QString bundledFontFileFamily(const QString& path);

// The bundled font known by its PostScript name ("Geist-Regular", "Geist-Medium",
// "Geist-SemiBold", "Geist-Bold") at `pointSize`: the Geist family with that weight.
// An unknown name gives the regular weight.
QFont bundledFont(const QString& postScriptName, qreal pointSize);

} // namespace tindral
