/*
 * Scales a count to thousands, millions or billions and appends the unit letter, writing the
 * digits through std::to_chars so that no locale's separators enter the text.
 */
#include "platform/CompactCount.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace tindral {

namespace {

// `value` with `decimals` fixed decimals, locale-free and correctly rounded.
QString fixed(double value, int decimals)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString compactMagnitude(std::uint64_t n)
{
    const double value = double(n);
    if (n >= 1'000'000'000ULL) {
        const double q = value / 1e9;
        return fixed(q, q >= 100 ? 0 : 1) + QLatin1Char('B');
    }
    if (n >= 1'000'000ULL) {
        // The decimals are chosen before rounding, so 99,960,000 gives q = 99.96, still below 100,
        // and is written "100.0M".
        const double q = value / 1e6;
        return fixed(q, q >= 100 ? 0 : 1) + QLatin1Char('M');
    }
    if (n >= 10'000ULL)
        return fixed(value / 1e3, 0) + QLatin1Char('K');
    if (n >= 1'000ULL)
        return fixed(value / 1e3, 1) + QLatin1Char('K');
    return QString::number(n);
}

} // namespace

QString formatCompactCount(qint64 n)
{
    // Negating in unsigned arithmetic keeps the lowest qint64 defined: its magnitude
    // 9223372036854775808 fits 64 unsigned bits, while -n would overflow.
    if (n < 0)
        return QLatin1Char('-') + compactMagnitude(std::uint64_t(0) - std::uint64_t(n));
    return compactMagnitude(std::uint64_t(n));
}

} // namespace tindral
