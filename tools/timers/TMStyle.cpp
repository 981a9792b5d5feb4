/*
 * Picks fixed colours by scheme and holds no state; startGreen() takes its dark value from
 * darkGreen(), so the two cannot drift apart.
 */
#include "TMStyle.h"

namespace tindral {

QColor TMStyle::roundSymbolColor(bool dark)
{
    return dark ? QColor::fromRgbF(0, 0, 0, 0.82f) : QColor(Qt::white);
}

QColor TMStyle::darkGreen()
{
    return QColor::fromRgbF(0.3f, 0.92f, 0.42f);
}

QColor TMStyle::startGreen(bool dark)
{
    return dark ? darkGreen() : QColor::fromRgbF(0.09f, 0.55f, 0.22f);
}

QColor TMStyle::startFill(bool dark)
{
    return dark ? QColor::fromRgbF(0.05f, 0.24f, 0.1f) : QColor::fromRgbF(0.86f, 0.96f, 0.88f);
}

} // namespace tindral
