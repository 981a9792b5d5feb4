/*
 * Puts the distance between two moments into the locale's words. text() first reduces the pair to
 * a signed count and one unit, negative for the past, using local dates and no lock. It then takes
 * the mutex, fetches or opens the cached ICU formatter and formats while still holding it. An ICU
 * failure gives an empty string.
 */
#include "RelativeTimeText.h"

#include <QHash>
#include <QMutex>
#include <cmath>
#include <unicode/ureldatefmt.h>

namespace tindral::relativetime {

namespace {

QByteArray icuLocale(const QLocale& locale)
{
    const QString name = locale.name();
    return name == QLatin1String("C") ? QByteArray("en_US_POSIX") : name.toLatin1();
}

QMutex s_mutex;

// One formatter per locale and width, kept for the run.
URelativeDateTimeFormatter* formatterLocked(const QByteArray& locale, Units units)
{
    // Guarded by s_mutex, which the caller must hold.
    static QHash<QByteArray, URelativeDateTimeFormatter*> formatters;
    const QByteArray key = locale + (units == Units::short_ ? "|s" : "|l");
    if (auto* found = formatters.value(key))
        return found;
    UErrorCode status = U_ZERO_ERROR;
    URelativeDateTimeFormatter* f = ureldatefmt_open(locale.constData(), nullptr,
                                                     units == Units::short_ ? UDAT_STYLE_SHORT : UDAT_STYLE_LONG,
                                                     UDISPCTX_CAPITALIZATION_NONE, &status);
    // A failure is not stored, so the next call for this locale and width tries again.
    if (U_FAILURE(status)) {
        if (f)
            ureldatefmt_close(f);
        return nullptr;
    }
    formatters.insert(key, f);
    return f;
}

struct Offset {
    double value = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
};

// Whole calendar months from `from` to `to` (signed), counting a month only once its day and
// time are reached.
int wholeMonths(const QDateTime& from, const QDateTime& to)
{
    const bool forward = from <= to;
    const QDateTime a = forward ? from : to;
    const QDateTime b = forward ? to : from;
    int months = (b.date().year() - a.date().year()) * 12 + (b.date().month() - a.date().month());
    // 20 January to 10 March gives 2 by month numbers, but 20 January plus 2 months is 20 March,
    // past the end, so 1 is left. Ordering the pair first lets this one test serve both
    // directions.
    if (months > 0 && a.addMonths(months) > b)
        --months;
    return forward ? months : -months;
}

Offset offsetBetween(const QDateTime& date, const QDateTime& reference)
{
    const QDateTime d = date.toLocalTime();
    const QDateTime r = reference.toLocalTime();
    const qint64 seconds = r.secsTo(d);   // negative: in the past
    const qint64 magnitude = std::llabs(seconds);
    const int sign = seconds < 0 ? -1 : 1;
    if (magnitude < 60)
        return {double(seconds), UDAT_REL_UNIT_SECOND};
    if (magnitude < 3600)
        return {double(sign * (magnitude / 60)), UDAT_REL_UNIT_MINUTE};
    // Whole days: a day counts once its time of day is reached.
    qint64 days = r.daysTo(d);
    // Monday 22:00 to Wednesday 09:00 is 2 by date but 1 whole day. The branch for the past
    // mirrors this and turns -2 into -1.
    if (days > 0 && d.time() < r.time())
        --days;
    else if (days < 0 && d.time() > r.time())
        ++days;
    const int months = wholeMonths(r, d);
    // Weeks are used until a whole month is reached: 1 to 31 January is 0 months and 30 days, so
    // 30 / 7 gives 4 weeks, while 1 February to 1 March is already 1 month.
    if (months == 0) {
        if (days == 0)
            return {double(sign * (magnitude / 3600)), UDAT_REL_UNIT_HOUR};
        if (std::llabs(days) < 7)
            return {double(days), UDAT_REL_UNIT_DAY};
        return {double(days / 7), UDAT_REL_UNIT_WEEK};
    }
    if (std::abs(months) < 12)
        return {double(months), UDAT_REL_UNIT_MONTH};
    return {double(months / 12), UDAT_REL_UNIT_YEAR};
}

} // namespace

QString text(const QDateTime& date, const QDateTime& reference, Units units, Forms forms, const QLocale& locale)
{
    const Offset offset = offsetBetween(date, reference);
    QMutexLocker lock(&s_mutex);
    URelativeDateTimeFormatter* f = formatterLocked(icuLocale(locale), units);
    if (!f)
        return {};
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = forms == Forms::numeric
        ? ureldatefmt_formatNumeric(f, offset.value, offset.unit, buffer, 128, &status)
        : ureldatefmt_format(f, offset.value, offset.unit, buffer, 128, &status);
    if (U_FAILURE(status) || length > 128)
        return {};
    // A text of exactly 128 units has no room for a terminating zero, which ICU reports as a
    // warning and not a failure, so the length is passed along.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
}

} // namespace tindral::relativetime
