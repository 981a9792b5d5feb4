/*
 * Turns plain numbers into the short texts shown on the statistics page. The functions keep no
 * state and share one habit: a value is checked for being finite and in range before it is cast to
 * an integer or picks a unit. The order of the unit tests matters, since each branch relies on the
 * earlier ones having returned.
 */
#include "StatsFormat.h"

#include <cmath>
#include <limits>

namespace tindral::statsformat {

qint64 roundedWhole(double value)
{
    // Converting a non-finite or out-of-range double to an integer is undefined behaviour.
    if (!std::isfinite(value))
        return 0;
    const double r = std::round(value);
    // The bound lies just below the largest qint64, about 9.22e18, so the cast that follows fits.
    if (r >= 9.0e18 || r <= -9.0e18)
        return 0;
    return qint64(r);
}

QString percentText(double fraction)
{
    const qint64 p = roundedWhole(fraction * 100);
    return QString::asprintf("%lld%%", static_cast<long long>(p == 0 ? 0 : p));
}

QString rateText(double x)
{
    if (!std::isfinite(x) || x < 0)
        x = 0;
    // Truncated rather than rounded, so 999.9 gives "999 B/s" and not "1000 B/s".
    if (x < 1000)
        return QString::asprintf("%lld B/s", static_cast<long long>(std::trunc(x)));
    if (x < 1e6)
        return QString::asprintf("%.0f KB/s", x / 1e3);
    if (x < 1e9)
        return QString::asprintf("%.1f MB/s", x / 1e6);
    return QString::asprintf("%.2f GB/s", x / 1e9);
}

QString wattsText(double w)
{
    // Zero and negative figures take this branch too: 0 gives "0 mW", while a non-finite one ends
    // up as "0.00 W".
    if (std::isfinite(w) && w < 0.1)
        return QString::asprintf("%.0f mW", w * 1000);
    if (!std::isfinite(w))
        w = 0;
    return QString::asprintf("%.2f W", w);
}

QString hourRangeText(int start, int hours)
{
    // The remainder of a negative number is negative in C++, so 24 is added before the second one:
    // -1 becomes 23.
    const auto mod24 = [](int h) { return ((h % 24) + 24) % 24; };
    const int a = mod24(start);
    const int b = mod24(start + hours);
    const auto figure = [](int h) { return h % 12 == 0 ? 12 : h % 12; };
    const auto marker = [](int h) { return h >= 12 ? "PM" : "AM"; };
    // One marker serves both ends when they share it. Start 14 for 2 hours gives "2–4 PM"; start
    // 10 gives "10 AM–12 PM".
    if (QLatin1String(marker(a)) == QLatin1String(marker(b)))
        return QString::asprintf("%d\u2013%d %s", figure(a), figure(b), marker(b));
    return QString::asprintf("%d %s\u2013%d %s", figure(a), marker(a), figure(b), marker(b));
}

QString durationText(double t)
{
    qint64 s = 0;
    // Partial units are dropped, not rounded: 183000 s is 2 days and 10200 s, hence "2d 2h".
    if (std::isfinite(t) && t > 0 && t < 9.0e18)
        s = qint64(std::trunc(t));
    if (s >= 86400)
        return QString::asprintf("%lldd %lldh", static_cast<long long>(s / 86400), static_cast<long long>((s % 86400) / 3600));
    if (s >= 3600)
        return QString::asprintf("%lldh %lldm", static_cast<long long>(s / 3600), static_cast<long long>((s % 3600) / 60));
    return QString::asprintf("%lldm", static_cast<long long>(s / 60));
}

QString sampleAgeText(int samplesBack)
{
    // Widened before doubling so that a large count cannot overflow an int. 45 samples back is 90
    // s, "1m 30s ago".
    const qint64 s = qint64(samplesBack) * 2;
    if (s <= 0)
        return QStringLiteral("now");
    if (s <= 59)
        return QString::asprintf("%llds ago", static_cast<long long>(s));
    return QString::asprintf("%lldm %llds ago", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
}

} // namespace tindral::statsformat
