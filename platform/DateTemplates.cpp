/*
 * Formats dates by letting ICU turn a field template into a locale's pattern and then applying
 * that pattern. format() looks for a kept formatter under its template, zone and locale; on a miss
 * it gets the pattern, opens a formatter and keeps it. One mutex covers the pattern table, the
 * formatters and their use. Intervals use a formatter opened and closed within the call, and short
 * times go through QLocale alone.
 */
#include "DateTemplates.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <memory>
#include <unicode/udat.h>
#include <unicode/udateintervalformat.h>
#include <unicode/udatpg.h>
#include <unicode/ustring.h>

namespace tindral::datetemplates {

namespace {

// Lends the string's own buffer without copying, so the pointer holds only while the string lives
// unchanged.
const UChar* u(const QString& s)
{
    return reinterpret_cast<const UChar*>(s.utf16());
}

QByteArray icuLocale(const QLocale& locale)
{
    // "en_US", "de_DE", "C" → ICU's root locale for C.
    const QString name = locale.name();
    return name == QLatin1String("C") ? QByteArray("en_US_POSIX") : name.toLatin1();
}

struct FormatterDeleter {
    void operator()(UDateFormat* f) const { udat_close(f); }
};

// Held while a formatter is in use, not just during lookup, because an ICU date format must not be
// used by two threads at once.
QMutex s_mutex;
// By template, zone and locale; under s_mutex.
QHash<QString, std::shared_ptr<UDateFormat>> s_formatters;

// The caller must hold s_mutex, which is not recursive, so this function cannot take it itself.
// Patterns found here stay for the life of the process; releaseFormatters() does not drop them.
QString patternLocked(const QString& templ, const QByteArray& locale)
{
    static QHash<QString, QString> patterns;
    const QString key = templ + QLatin1Char('|') + QString::fromLatin1(locale);
    const auto found = patterns.constFind(key);
    if (found != patterns.constEnd())
        return *found;
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(locale.constData(), &status);
    QString result;
    if (U_SUCCESS(status)) {
        UChar buffer[128];
        const int32_t length = udatpg_getBestPattern(generator, u(templ), int32_t(templ.size()), buffer, 128, &status);
        // A pattern too long for the buffer makes ICU report an overflow, which leaves the result
        // empty and leads to the fallback.
        if (U_SUCCESS(status) && length <= 128)
            result = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
    }
    if (generator)
        udatpg_close(generator);
    if (result.isEmpty())
        result = templ;   // the fields as given: still readable
    // The fallback is stored as well, so a template ICU could not resolve is not tried again for
    // that locale.
    patterns.insert(key, result);
    return result;
}

} // namespace

QString pattern(const QString& templ, const QLocale& locale)
{
    QMutexLocker lock(&s_mutex);
    return patternLocked(templ, icuLocale(locale));
}

QString format(const QDateTime& date, const QString& templ, const QTimeZone& zone, const QLocale& locale)
{
    if (!date.isValid())
        return {};
    QMutexLocker lock(&s_mutex);
    QHash<QString, std::shared_ptr<UDateFormat>>& formatters = s_formatters;
    const QByteArray loc = icuLocale(locale);
    // An invalid zone is replaced by the system's id before the key is built, so it shares the
    // formatter of a caller that names the system zone.
    const QString zoneId = QString::fromUtf8(zone.isValid() ? zone.id() : QTimeZone::systemTimeZoneId());
    const QString key = templ + QLatin1Char('|') + zoneId + QLatin1Char('|') + QString::fromLatin1(loc);
    std::shared_ptr<UDateFormat> formatter = formatters.value(key);
    if (!formatter) {
        const QString pat = patternLocked(templ, loc);
        UErrorCode status = U_ZERO_ERROR;
        // UDAT_PATTERN in both style places makes ICU take the given pattern instead of a
        // predefined date or time style.
        UDateFormat* f = udat_open(UDAT_PATTERN, UDAT_PATTERN, loc.constData(), u(zoneId), int32_t(zoneId.size()),
                                   u(pat), int32_t(pat.size()), &status);
        if (U_FAILURE(status)) {
            if (f)
                udat_close(f);
            return locale.toString(date.toTimeZone(zone), QLocale::ShortFormat);
        }
        // The deleter closes the ICU handle when the last reference goes, so dropping the table
        // entry is enough to free it.
        formatter.reset(f, FormatterDeleter());
        formatters.insert(key, formatter);
    }
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        udat_format(formatter.get(), UDate(date.toMSecsSinceEpoch()), buffer, 256, nullptr, &status);
    // Text that does not fit the buffer gives an empty string rather than a cut one.
    if (U_FAILURE(status) || length > 256)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
}

void releaseFormatters()
{
    // format() holds this lock from lookup to the end of formatting, so no formatter is closed
    // while in use.
    QMutexLocker lock(&s_mutex);
    s_formatters = {};
}

int keptFormatters()
{
    QMutexLocker lock(&s_mutex);
    return int(s_formatters.size());
}

QString shortTime(QTime time, const QLocale& locale)
{
    // Takes the separator away together with the seconds: "HH:mm:ss" becomes "HH:mm", and "h:mm:ss
    // AP" becomes "h:mm AP".
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return locale.toString(time, format);
}

QString formatInterval(const QDateTime& start, const QDateTime& last, const QString& templ, const QTimeZone& zone,
                       const QLocale& locale)
{
    // Works without s_mutex because the interval formatter belongs to this call alone. The
    // fallbacks call format(), which takes the mutex, so holding it here would deadlock.
    UErrorCode status = U_ZERO_ERROR;
    const QString zoneId = QString::fromUtf8(zone.isValid() ? zone.id() : QByteArray("UTC"));
    UDateIntervalFormat* f = udtitvfmt_open(icuLocale(locale).constData(), u(templ), int32_t(templ.size()), u(zoneId),
                                            int32_t(zoneId.size()), &status);
    if (U_FAILURE(status) || !f) {
        if (f)
            udtitvfmt_close(f);
        return format(start, templ, zone, locale) + QStringLiteral(" – ") + format(last, templ, zone, locale);
    }
    UChar buffer[256];
    status = U_ZERO_ERROR;
    const int32_t n = udtitvfmt_format(f, UDate(start.toMSecsSinceEpoch()), UDate(last.toMSecsSinceEpoch()), buffer,
                                       256, nullptr, &status);
    udtitvfmt_close(f);
    // When ICU fails or writes nothing, both ends are formatted separately and joined with a dash,
    // even when they fall on the same day.
    if (U_FAILURE(status) || n <= 0)
        return format(start, templ, zone, locale) + QStringLiteral(" – ") + format(last, templ, zone, locale);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), qMin<int32_t>(n, 255));
}

} // namespace tindral::datetemplates
