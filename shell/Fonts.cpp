/*
 * Loads the interface fonts and the features' own font files into Qt's font database, and builds
 * Geist fonts from PostScript names. Feature files given before registerBundledFonts() wait in a
 * list, which that call works off ahead of the interface fonts; later ones load at once. The state
 * sits in one function-local object without a lock, so keep these calls on the GUI thread.
 */
#include "Fonts.h"

#include "platform/Diagnostics.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <utility>

namespace tindral {

namespace {

constexpr const char* kFontFiles[] = {
    ":/resources/fonts/Geist-Regular.ttf",
    ":/resources/fonts/Geist-Medium.ttf",
    ":/resources/fonts/Geist-SemiBold.ttf",
    ":/resources/fonts/Geist-Bold.ttf",
    // The same faces with tabular digits, for times and counters (make-tabular.py).
    ":/resources/fonts/GeistTabular-Regular.ttf",
    ":/resources/fonts/GeistTabular-Medium.ttf",
    ":/resources/fonts/GeistTabular-SemiBold.ttf",
    ":/resources/fonts/GeistTabular-Bold.ttf",
};

struct FeatureFonts {
    QStringList waiting;                 // before the bundled fonts are registered
    QHash<QString, QString> families;    // by path, once registered
    bool registered = false;
};

FeatureFonts& featureFonts()
{
    static FeatureFonts fonts;
    return fonts;
}

void registerFeatureFont(const QString& path)
{
    FeatureFonts& fonts = featureFonts();
    if (fonts.families.contains(path))
        return;
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    if (families.isEmpty()) {
        diag::failure(QStringLiteral("Can't load the font ") + path);
        // The empty family marks the file as tried, so a later call neither loads nor reports it
        // again.
        fonts.families.insert(path, QString());
        return;
    }
    // Only the first family is kept, even if the file holds several.
    fonts.families.insert(path, families.first());
}

} // namespace

void addBundledFontFile(const QString& path)
{
    FeatureFonts& fonts = featureFonts();
    if (fonts.registered)
        registerFeatureFont(path);
    else if (!fonts.waiting.contains(path))
        fonts.waiting.append(path);
}

QString bundledFontFileFamily(const QString& path)
{
    return featureFonts().families.value(path);
}

QStringList registerBundledFonts()
{
    // The lambda runs once, when the first call initialises the static, so the application font is
    // also set just that once.
    static const QStringList families = [] {
        FeatureFonts& fonts = featureFonts();
        fonts.registered = true;
        // std::exchange empties the waiting list while handing it to the loop, so no path stays
        // queued.
        for (const QString& path : std::exchange(fonts.waiting, {}))
            registerFeatureFont(path);
        QStringList found;
        for (const char* file : kFontFiles) {
            const QString path = QString::fromLatin1(file);
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0) {
                diag::failure(QStringLiteral("Can't load the font ") + path);
                // One file that fails is left out and the rest still load.
                continue;
            }
            // Weights of one typeface can report the same family name, which should be listed
            // once.
            for (const QString& family : QFontDatabase::applicationFontFamilies(id))
                if (!found.contains(family))
                    found.append(family);
        }
        // If Geist did not load, the application font stays as it was instead of naming a missing
        // family.
        if (found.contains(QStringLiteral("Geist"))) {
            // Geist is the interface's face: every text that names no family of its own
            // (labels, placeholders, menus, the controls' texts) is drawn in it.
            QFont font = QGuiApplication::font();
            // Changing a copy of the current font keeps its size and other settings.
            font.setFamilies({QStringLiteral("Geist")});
            QGuiApplication::setFont(font);
        }
        return found;
    }();
    return families;
}

QFont bundledFont(const QString& postScriptName, qreal pointSize)
{
    QFont font(QStringLiteral("Geist"));
    font.setPointSizeF(pointSize);
    // The match is exact and case-sensitive: "Geist-Bold" gives Bold, while "Geist-Regular" and
    // "geist-bold" both reach the last branch.
    if (postScriptName == QLatin1String("Geist-Bold"))
        font.setWeight(QFont::Bold);
    else if (postScriptName == QLatin1String("Geist-SemiBold"))
        font.setWeight(QFont::DemiBold);
    else if (postScriptName == QLatin1String("Geist-Medium"))
        font.setWeight(QFont::Medium);
    else
        font.setWeight(QFont::Normal);
    return font;
}

} // namespace tindral
