/*
 * Turns currency codes and amounts into localized text through ICU. Both entry points first check
 * the shape of the code, and text that fails the check never reaches ICU: it is handed back or set
 * after a plainly formatted number. The functions keep no state between calls.
 */
#include "CurrencyText.h"

#include <cmath>
#include <unicode/numberformatter.h>
#include <unicode/ucurr.h>
#include <unicode/unistr.h>

namespace tindral::currencytext {

namespace {

QByteArray icuLocale(const QLocale& locale)
{
    const QString name = locale.name();
    return name == QLatin1String("C") ? QByteArray("en_US_POSIX") : name.toLatin1();
}

// Accepts exactly three ASCII capitals, the form ICU's currency calls expect; "usd" or "EURO" is
// refused.
bool isCurrencyCode(const QString& code)
{
    if (code.size() != 3)
        return false;
    for (QChar c : code)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return false;
    return true;
}

} // namespace

QString symbol(const QString& code, const QLocale& locale)
{
    if (!isCurrencyCode(code))
        return code;
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoice = false;
    int32_t length = 0;
    const UChar* name = ucurr_getName(reinterpret_cast<const UChar*>(code.utf16()), icuLocale(locale).constData(),
                                      UCURR_SYMBOL_NAME, &isChoice, &length, &status);
    // For a code it has no symbol for, ICU reports a warning rather than a failure and gives the
    // code itself as the name. The text is copied below, since the pointer is not ours.
    if (U_FAILURE(status) || !name || length <= 0)
        return code;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), length);
}

QString amount(double value, const QString& code, int fractionDigits, const QLocale& locale)
{
    if (!std::isfinite(value))
        return {};
    if (!isCurrencyCode(code))
        return QLocale(locale).toString(value, 'f', fractionDigits) + QLatin1Char(' ') + code;
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit unit(reinterpret_cast<const char16_t*>(code.utf16()), status);
    if (U_FAILURE(status))
        return QLocale(locale).toString(value, 'f', fractionDigits) + QLatin1Char(' ') + code;
    // Half-up is set because ICU rounds ties to even by default: 0.125 with two digits gives 0.13
    // here, not 0.12.
    const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(icu::Locale(icuLocale(locale).constData()))
                                        .unit(unit)
                                        .precision(icu::number::Precision::fixedFraction(fractionDigits))
                                        .roundingMode(UNUM_ROUND_HALFUP)
                                        .formatDouble(value, status)
                                        .toString(status);
    if (U_FAILURE(status))
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.getBuffer()), text.length());
}

} // namespace tindral::currencytext
