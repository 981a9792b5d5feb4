/*
 * Looks an accent colour up by name in a fixed table, matching case, and returns its dark or light
 * shade.
 */
#include "NotesColors.h"

namespace tindral {

QColor NotesColors::named(const QString& name, bool dark)
{
    struct Shade {
        const char* name;
        QRgb dark;
        QRgb light;
    };
    static constexpr Shade shades[] = {
        {"yellow", 0xffffd60a, 0xffffcc00},
        {"orange", 0xffff9f0a, 0xffff9500},
        {"green", 0xff30d158, 0xff34c759},
        {"red", 0xffff453a, 0xffff3b30},
        {"blue", 0xff0a84ff, 0xff007aff},
        {"gray", 0xff98989d, 0xff8e8e93},
    };
    for (const Shade& s : shades)
        if (name == QLatin1String(s.name))
            return QColor::fromRgba(dark ? s.dark : s.light);
    // Gray is reached by its place in the table, so a shade inserted before it must change this
    // index too.
    return QColor::fromRgba(dark ? shades[5].dark : shades[5].light);
}

} // namespace tindral
