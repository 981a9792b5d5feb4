/*
 * Turns seconds into display text. Stopwatch and phrase texts share one guard that reads negative
 * or non-finite input as 0, while countdown clocks are left to formatDuration.
 */
#include "TimerFormats.h"

#include "shell/LiveActivityState.h"

#include <cmath>

namespace tindral {

namespace {

qint64 whole(double v)
{
    return std::isfinite(v) && v > 0 ? qint64(v) : 0;
}

QString clockOf(qint64 s)
{
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

} // namespace

QString clockText(double seconds)
{
    return formatDuration(seconds);   // the closed notch's activities write time the same way
}

std::pair<QString, QString> stopwatchText(double seconds)
{
    const qint64 s = whole(seconds);
    // Cut off, not rounded: 61.509 leaves 0.509 and shows ".50".
    const qint64 hundredths = std::isfinite(seconds) && seconds > 0 ? qint64((seconds - double(s)) * 100.0) : 0;
    return {clockOf(s), QString::asprintf(".%02lld", hundredths)};
}

QString durationPhrase(double seconds)
{
    // Rounding comes before the split, so 59.6 becomes 60 and reads "1 min", not "60 sec".
    const qint64 s = whole(std::round(seconds));
    if (s <= 59)
        return QString::number(s) + QStringLiteral(" sec");
    if (s < 3600) {
        const qint64 m = s / 60;
        const qint64 r = s % 60;
        return r ? QStringLiteral("%1 min %2 sec").arg(m).arg(r) : QStringLiteral("%1 min").arg(m);
    }
    // From an hour up the seconds are dropped: 3659 reads "1 hr".
    const qint64 h = s / 3600;
    const qint64 m = (s / 60) % 60;
    return m ? QStringLiteral("%1 hr %2 min").arg(h).arg(m) : QStringLiteral("%1 hr").arg(h);
}

} // namespace tindral
