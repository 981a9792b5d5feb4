/*
 * Turns calendar errors into text and makes ids for events that carry none. The ids end in what
 * secondsText returns, so a change to its number format changes the ids.
 */
#include "CalendarModels.h"

#include <charconv>

namespace tindral {

QString CalendarError::description() const
{
    if (!kind)
        return storeMessage;
    // Indexed by the enum's value, so the order must match CalendarEventMutationError.
    static const char* const names[] = {"accessDenied", "calendarNotFound", "eventNotFound", "calendarReadOnly",
                                        "invalidTitle"};
    const int code = int(*kind);
    return QStringLiteral("The operation couldn’t be completed. (CalendarEventMutationError error %1: %2.)")
        .arg(code)
        .arg(QLatin1String(names[code]));
}

QString secondsText(double seconds)
{
    char buffer[64];
    // Shortest form that reads back to the same value.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    if (ec != std::errc())
        return QString::number(seconds, 'f', 1);
    std::string text(buffer, end);
    // The n in the set keeps inf and nan from gaining ".0".
    if (text.find_first_of(".eEn") == std::string::npos) {
        text += ".0";
    } else if (text.find_first_of("eE") != std::string::npos) {
        // Plain digits rather than an exponent, still the shortest that reads back.
        auto [fend, fec] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
        // 1700000000 first comes out as 1.7e+09 and is rewritten here; if the plain digits
        // overflow the buffer, the exponent form stays.
        if (fec == std::errc()) {
            text.assign(buffer, fend);
            if (text.find('.') == std::string::npos)
                text += ".0";
        }
    }
    return QString::fromStdString(text);
}

QString fallbackEventId(const QString& calendarItemId, const QDateTime& start)
{
    // Milliseconds survive as a fraction: 1700000000500 gives "-1700000000.5".
    return calendarItemId + QLatin1Char('-') + secondsText(double(start.toMSecsSinceEpoch()) / 1000.0);
}

} // namespace tindral
