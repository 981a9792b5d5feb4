#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tindral {

// How long ago (or how far ahead) a moment lies from another, in the locale's words, as ICU's
// relative date formatter writes it: "5 min. ago", "in 2 hr.", "3 days ago" (numeric, short
// units) or "yesterday", "last week", "5 minutes ago" (named forms, long units).
//
// The unit is the largest one in which the two moments differ by at least one: seconds,
// minutes, hours, days, weeks, months, years (days, months and years counted on the local
// calendar, so a change of daylight-saving time keeps whole days). Thread-safe.
namespace relativetime {

enum class Units { short_, long_ };
enum class Forms { numeric, named };

QString text(const QDateTime& date, const QDateTime& reference, Units units = Units::short_,
             Forms forms = Forms::numeric, const QLocale& locale = QLocale());

} // namespace relativetime

} // namespace tindral
