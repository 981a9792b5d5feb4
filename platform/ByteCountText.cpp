#include "ByteCountText.h"

#include <array>
#include <cmath>

namespace tindral::bytecounttext {

namespace {

struct Scale {
    Unit unit;
    double size;
    int decimals;
    const char* label;
};

constexpr std::array<Scale, 5> scales = {{
    {Unit::bytes, 1, 0, "bytes"},
    {Unit::kilobytes, 1e3, 0, "KB"},
    {Unit::megabytes, 1e6, 1, "MB"},
    {Unit::gigabytes, 1e9, 2, "GB"},
    {Unit::terabytes, 1e12, 2, "TB"},
}};

// The value as the text will show it, rounded to the scale's decimals.
double shown(double magnitude, const Scale& s)
{
    const double factor = std::pow(10.0, s.decimals);
    return std::round(magnitude / s.size * factor) / factor;
}

} // namespace

QString fileText(qint64 bytes, Units allowed)
{
    if (!(allowed & allUnits))
        allowed = allUnits;
    const double magnitude = std::abs(double(bytes));

    int chosen = -1;
    for (int i = 0; i < int(scales.size()); ++i) {
        if (!allowed.testFlag(scales[i].unit))
            continue;
        if (chosen < 0 || magnitude >= scales[i].size)
            chosen = i;
    }
    // A figure that rounds to a thousand of its unit reads better in the next allowed one.
    for (int next = chosen + 1; next < int(scales.size()); ++next) {
        if (!allowed.testFlag(scales[next].unit))
            continue;
        if (shown(magnitude, scales[chosen]) >= 1000)
            chosen = next;
        break;
    }

    const Scale& s = scales[chosen];
    const double value = shown(magnitude, s) * (bytes < 0 ? -1 : 1);
    if (s.unit == Unit::bytes) {
        const qint64 whole = qint64(value);
        return QString::asprintf("%lld %s", static_cast<long long>(whole), (whole == 1 || whole == -1) ? "byte" : "bytes");
    }
    return QString::asprintf("%.*f %s", s.decimals, value == 0 ? 0.0 : value, s.label);
}

} // namespace tindral::bytecounttext
