#pragma once

#include <QLocale>
#include <QString>

namespace tindral::currencytext {

// The symbol a locale writes for an ISO 4217 currency ("$" for USD in en_US, "€" for EUR);
// the code itself when the locale knows none.
QString symbol(const QString& code, const QLocale& locale = QLocale());

// An amount in that currency as the locale writes it, with exactly `fractionDigits` digits
// after the decimal separator ("$12.50", "12,50 €"). Empty for a value that is not finite.
QString amount(double value, const QString& code, int fractionDigits, const QLocale& locale = QLocale());

} // namespace tindral::currencytext
