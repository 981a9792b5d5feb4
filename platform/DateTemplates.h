#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace tindral {

// Dates written from a template of fields ("EEEEMMMd", "EEE", "jmm", "j"): the locale picks the
// order, punctuation and 12- or 24-hour style, as ICU's pattern generator gives it. One
// formatter per template, zone and locale is kept until the heap is trimmed (views redraw
// often; a page that next formats a date makes its formatter again, a fraction of a
// millisecond). Thread-safe.
namespace datetemplates {

QString format(const QDateTime& date, const QString& templ, const QTimeZone& zone, const QLocale& locale = QLocale());
// The pattern the locale gives for a template (for tests and for callers that format often).
QString pattern(const QString& templ, const QLocale& locale = QLocale());

// The days from `start` to `last` (both included) as the locale writes such a range from a
// template ("MMMd": "Mar 3 – 9", "Mar 30 – Apr 5"); a single date when both are one day.
QString formatInterval(const QDateTime& start, const QDateTime& last, const QString& templ, const QTimeZone& zone,
                       const QLocale& locale = QLocale());

// Lets go of the kept formatters (at the heap trim, once every panel has closed), and how
// many are kept.
void releaseFormatters();
int keptFormatters();

// A time in the locale's short style: hours and minutes in its order and 12- or 24-hour
// form, never seconds (Qt's short form for the C locale carries them: "15:20:12").
QString shortTime(QTime time, const QLocale& locale = QLocale());

} // namespace datetemplates

} // namespace tindral
