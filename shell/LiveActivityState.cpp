/*
 * Turns a number of seconds into clock text, rounded up to whole seconds.
 */
#include "LiveActivityState.h"

#include <cmath>

namespace tindral {

QString formatDuration(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // 59.2 shows as "1:00"; the 1e-9 keeps a rounding error such as 5.0000000001 from showing as
    // "0:06".
    const qint64 total = qint64(std::ceil(seconds - 1e-9));
    const qint64 h = total / 3600;
    const qint64 m = (total % 3600) / 60;
    const qint64 s = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

} // namespace tindral
