/*
 * Turns a weather symbol's name into the colour it is drawn in, by an exact, case-sensitive search
 * through a fixed table.
 */
#include "WeatherSymbols.h"

namespace tindral {

QColor WeatherSymbols::tint(const QString& symbol)
{
    struct Row {
        const char* name;
        QRgb colour;
    };
    static const Row rows[] = {
        {"sun.max.fill", qRgb(0xff, 0xd6, 0x0a)},        {"moon.stars.fill", qRgb(0xf7, 0xf1, 0xd8)},
        {"cloud.sun.fill", qRgb(0xff, 0xe8, 0x9c)},      {"cloud.moon.fill", qRgb(0xe6, 0xea, 0xf5)},
        {"cloud.drizzle.fill", qRgb(0x9a, 0xd4, 0xff)},  {"cloud.rain.fill", qRgb(0x7f, 0xc8, 0xff)},
        {"cloud.heavyrain.fill", qRgb(0x64, 0xb5, 0xff)}, {"cloud.sleet.fill", qRgb(0xb8, 0xe2, 0xff)},
        {"cloud.sun.rain.fill", qRgb(0x9a, 0xd4, 0xff)}, {"cloud.bolt.rain.fill", qRgb(0xff, 0xe0, 0x66)},
        {"sunrise.fill", qRgb(0xff, 0xc4, 0x5c)},        {"sunset.fill", qRgb(0xff, 0x9f, 0x5a)},
    };
    for (const Row& r : rows) {
        if (symbol == QLatin1String(r.name))
            return QColor(r.colour);
    }
    // A name without a row, such as "cloud.fill" or an empty one, ends here and is drawn white.
    return Qt::white;
}

} // namespace tindral
