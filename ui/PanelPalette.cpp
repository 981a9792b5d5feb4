/*
 * Serves the panel's colours from two fixed schemes, chosen by one stored flag. The flag is read
 * at construction and again when the settings store reports its key; one signal then makes every
 * colour binding read anew. Two static helpers, for fading and hit testing, use none of that
 * state.
 */
#include "PanelPalette.h"

#include "platform/SettingsStore.h"

#include <QJSEngine>
#include <algorithm>

namespace tindral {

const PanelPalette::Scheme& PanelPalette::scheme(bool dark)
{
    //                         primary                    secondary fill                 tertiary fill                  window background      panel
    static const Scheme darkScheme{QColor(255, 255, 255), QColor(120, 120, 128, 82),  QColor(118, 118, 128, 61), QColor(30, 30, 30),    QColor(0, 0, 0)};
    static const Scheme lightScheme{QColor(0, 0, 0),      QColor(120, 120, 128, 41),  QColor(118, 118, 128, 31), QColor(236, 236, 236), QColor(255, 255, 255)};
    return dark ? darkScheme : lightScheme;
}

PanelPalette::PanelPalette(QObject* parent) : QObject(parent)
{
    reload();
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String(darkModeKey))
            reload();
    });
}

PanelPalette* PanelPalette::create(QQmlEngine*, QJSEngine*)
{
    // One per engine, owned by it.
    return new PanelPalette();
}

QColor PanelPalette::faded(const QColor& colour, double opacity)
{
    QColor c = colour;
    // Scales the colour's existing alpha: a fill with alpha 82 of 255 faded by 0.5 ends near 41.
    // The clamp keeps factors above 1 or below 0 in range.
    c.setAlphaF(float(std::clamp(colour.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

bool PanelPalette::roundedRectContains(double x, double y, double width, double height, double radius)
{
    if (x < 0 || y < 0 || x > width || y > height)
        return false;
    // A radius beyond half the shorter side would make the corners overlap; 50 on a 100 × 40 card
    // becomes 20.
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2);
    // Distance into the nearest corner square, if the point lies in one.
    const double dx = x < r ? r - x : (x > width - r ? x - (width - r) : 0);
    const double dy = y < r ? r - y : (y > height - r ? y - (height - r) : 0);
    // Away from the corners at least one distance is 0 and the test passes. With radius 10, the
    // point (2, 2) gives 128 > 100 and is outside, (3, 3) gives 98 and is inside.
    return dx * dx + dy * dy <= r * r;
}

void PanelPalette::reload()
{
    const bool dark = SettingsStore::shared().boolPreference(QString::fromLatin1(darkModeKey), true);
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit changed();
}

} // namespace tindral
