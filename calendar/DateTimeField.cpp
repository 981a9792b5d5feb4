/*
 * Turns a locale's short date and time formats into an editable field. The free functions hold the
 * rules without state: a format becomes a list of parts, and a value is shown, stepped, set or
 * parsed through them. The model keeps the two layouts, the value and the selection. Keys, wheel,
 * whole text and popover days all end in apply, which clamps to the minimum, stores the value and
 * reports it through edited, while setValue takes the owner's value without reporting it. Part
 * indexes run through the date's editable parts and then the time's, so a layout change must
 * recheck the selection.
 */
#include "calendar/DateTimeField.h"

#include <QVariantMap>
#include <algorithm>

namespace tindral {
namespace datetimefield {
namespace {

// Brings value into 0 to count - 1 from either side. In C++ the result of % takes the sign of the
// dividend, so a step back from January gives -1 % 12 = -1, which becomes 11, December counted
// from zero.
int wrapped(int value, int count)
{
    const int r = value % count;
    return r < 0 ? r + count : r;
}

QLocale plainNumbers(QLocale locale)
{
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString number(const QLocale& locale, int n, int width)
{
    QString s = plainNumbers(locale).toString(n);
    // The locale's zero is a string that may take two UTF-16 units, so the target length is
    // counted in its size. With width 2, 7 becomes 07 in English digits.
    const QString zero = locale.zeroDigit();
    while (s.size() < width * zero.size())
        s.prepend(zero);
    return s;
}

QDateTime at(const QDate& day, const QTime& time)
{
    return QDateTime(day, time, Qt::LocalTime);
}

int daysIn(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

// Keeps the day valid when the month or year under it changes: 31 January moved to February 2023
// becomes the 28th, and so does 29 February 2024 moved to 2023.
QDate dayClamped(int year, int month, int day)
{
    return QDate(year, month, std::min(day, daysIn(year, month)));
}

} // namespace

QString dateFormat(const QLocale& locale)
{
    QString f = locale.dateFormat(QLocale::ShortFormat);
    // A year of two digits reads ambiguously in a field that spans centuries.
    const qsizetype y = f.indexOf(QLatin1Char('y'));
    if (y >= 0) {
        qsizetype end = y;
        while (end < f.size() && f[end] == QLatin1Char('y'))
            ++end;
        f.replace(y, end - y, QStringLiteral("yyyy"));
    }
    return f;
}

QString timeFormat(const QLocale& locale)
{
    return locale.timeFormat(QLocale::ShortFormat);
}

// Scans the format once from the left, taking a quoted section or a run of one repeated letter at
// a time. Characters that name no part count as text, and adjacent text is merged into one
// literal, so removing the last literal removes a whole separator. For example, h:mm:ss AP yields
// h, a colon, mm, a space and AP.
QList<Segment> layout(const QString& format)
{
    QList<Segment> out;
    auto addLiteral = [&out](const QString& text) {
        if (text.isEmpty())
            return;
        if (!out.isEmpty() && out.last().part == Part::literal)
            out.last().pattern += text;
        else
            out.append({Part::literal, text});
    };
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            // Quoted text; '' is a quote.
            qsizetype j = i + 1;
            QString text;
            // A doubled quote inside the section adds one quote and goes on; a single one ends it.
            // Without a closing quote the text runs to the end of the format, which also ends the
            // outer loop.
            while (j < format.size()) {
                if (format[j] == QLatin1Char('\'')) {
                    if (j + 1 < format.size() && format[j + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += format[j++];
            }
            // '' on its own is a quote.
            addLiteral(j == i + 1 && j < format.size() ? QStringLiteral("'") : text);
            i = j + 1;
            continue;
        }
        qsizetype j = i;
        while (j < format.size() && format[j] == c)
            ++j;
        const QString token = format.mid(i, j - i);
        const qsizetype n = token.size();
        std::optional<Part> part;
        bool drop = false;
        switch (c.unicode()) {
        case 'd': if (n <= 2) part = Part::day; else drop = true; break;
        case 'M': part = Part::month; break;
        case 'y': part = Part::year; break;
        case 'h': case 'H': part = Part::hour; break;
        case 'm': part = Part::minute; break;
        case 's': case 'z': case 't': drop = true; break;
        case 'A': case 'a': {
            QString ampm = token.left(1);
            // The marker consists of two different letters, so the run found above holds only the
            // first and the second is taken here. partText later looks only at the case of the
            // first.
            if (j < format.size() && (format[j] == QLatin1Char('P') || format[j] == QLatin1Char('p'))) {
                ampm += format[j];
                ++j;
            }
            out.append({Part::ampm, ampm});
            i = j;
            continue;
        }
        default: break;
        }
        if (part) {
            out.append({*part, token});
        } else if (drop) {
            // Gone with the separator before it ("h:mm:ss" → "h:mm").
            if (!out.isEmpty() && out.last().part == Part::literal)
                out.removeLast();
        } else {
            addLiteral(token);
        }
        i = j;
    }
    // Text around the ends is not part of the field.
    while (!out.isEmpty() && out.first().part == Part::literal && out.first().pattern.trimmed().isEmpty())
        out.removeFirst();
    while (!out.isEmpty() && out.last().part == Part::literal && out.last().pattern.trimmed().isEmpty())
        out.removeLast();
    return out;
}

QString partText(const Segment& segment, const QDateTime& value, const QLocale& locale, bool twelveHour)
{
    const QDateTime local = value.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    const int width = segment.pattern.size() >= 2 ? 2 : 1;
    switch (segment.part) {
    case Part::literal: return segment.pattern;
    case Part::day: return number(locale, d.day(), width);
    case Part::month:
        if (segment.pattern.size() >= 3)
            return locale.monthName(d.month(), segment.pattern.size() == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        return number(locale, d.month(), width);
    case Part::year: return number(locale, d.year(), 4);
    case Part::hour: {
        int h = t.hour();
        // The twelve-hour clock has no zero: hours 0 and 12 both show 12, and 15 shows 3.
        if (twelveHour)
            h = h % 12 == 0 ? 12 : h % 12;
        return number(locale, h, width);
    }
    case Part::minute: return number(locale, t.minute(), width);
    case Part::ampm: {
        const QString s = t.hour() < 12 ? locale.amText() : locale.pmText();
        return segment.pattern.at(0).isLower() ? s.toLower() : s;
    }
    }
    return {};
}

QDateTime stepped(const QDateTime& value, Part part, int delta)
{
    const QDateTime local = value.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    switch (part) {
    case Part::literal: return value;
    // The day is counted from zero for the wrap: in a month of 31 days, day 31 plus 1 gives 31,
    // wraps to 0 and becomes day 1.
    case Part::day: return at(QDate(d.year(), d.month(), wrapped(d.day() - 1 + delta, d.daysInMonth()) + 1), t);
    case Part::month: return at(dayClamped(d.year(), wrapped(d.month() - 1 + delta, 12) + 1, d.day()), t);
    // Years stop at 1 and 9999 instead of wrapping, the same range that withPart accepts.
    case Part::year: return at(dayClamped(std::clamp(d.year() + delta, 1, 9999), d.month(), d.day()), t);
    case Part::hour: return at(d, QTime(wrapped(t.hour() + delta, 24), t.minute(), t.second()));
    case Part::minute: return at(d, QTime(t.hour(), wrapped(t.minute() + delta, 60), t.second()));
    case Part::ampm:
        // Two steps lead back to the same half of the day, so only an odd count switches it.
        if (delta % 2 == 0)
            return value;
        return at(d, QTime((t.hour() + 12) % 24, t.minute(), t.second()));
    }
    return value;
}

std::optional<QDateTime> withPart(const QDateTime& value, Part part, int n)
{
    const QDateTime local = value.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    switch (part) {
    case Part::literal: return std::nullopt;
    case Part::day:
        if (n < 1 || n > d.daysInMonth())
            return std::nullopt;
        return at(QDate(d.year(), d.month(), n), t);
    case Part::month:
        if (n < 1 || n > 12)
            return std::nullopt;
        return at(dayClamped(d.year(), n, d.day()), t);
    case Part::year:
        if (n < 1 || n > 9999)
            return std::nullopt;
        return at(dayClamped(n, d.month(), d.day()), t);
    case Part::hour:
        if (n < 0 || n > 23)
            return std::nullopt;
        return at(d, QTime(n, t.minute(), t.second()));
    case Part::minute:
        if (n < 0 || n > 59)
            return std::nullopt;
        return at(d, QTime(t.hour(), n, t.second()));
    case Part::ampm:
        if (n != 0 && n != 1)
            return std::nullopt;
        // The remainder drops the old half of the day and 12 * n adds the chosen one: 15 with AM
        // becomes 3, and 12 with AM becomes 0.
        return at(d, QTime(t.hour() % 12 + 12 * n, t.minute(), t.second()));
    }
    return std::nullopt;
}

QDateTime clamped(const QDateTime& value, const QDateTime& minimum)
{
    return minimum.isValid() && value < minimum ? minimum : value;
}

// Tries the formats in order, and the first valid result wins. The field's own form comes first,
// so its four-digit year is tried before the locale's short form, whose year may have only two
// digits.
std::optional<QDateTime> parse(const QString& input, const QLocale& locale, const QDateTime& current)
{
    const QString text = input.simplified();
    if (text.isEmpty())
        return std::nullopt;
    const QString withTime[] = {
        dateFormat(locale) + QLatin1Char(' ') + timeFormat(locale),
        locale.dateTimeFormat(QLocale::ShortFormat),
        locale.dateTimeFormat(QLocale::LongFormat),
        QStringLiteral("yyyy-MM-dd HH:mm"),
        QStringLiteral("yyyy-MM-ddTHH:mm"),
    };
    for (const QString& f : withTime) {
        const QDateTime d = locale.toDateTime(text, f);
        if (d.isValid())
            return at(d.date(), QTime(d.time().hour(), d.time().minute()));
    }
    const QString dateOnly[] = {
        dateFormat(locale),
        locale.dateFormat(QLocale::ShortFormat),
        locale.dateFormat(QLocale::LongFormat),
        QStringLiteral("yyyy-MM-dd"),
    };
    for (const QString& f : dateOnly) {
        const QDate d = locale.toDate(text, f);
        if (d.isValid())
            return at(d, current.isValid() ? current.toLocalTime().time() : QTime(0, 0));
    }
    return std::nullopt;
}

} // namespace datetimefield

using namespace datetimefield;

DateTimeFieldModel::DateTimeFieldModel(QObject* parent)
    : QObject(parent)
{
    relayout();
}

void DateTimeFieldModel::setLocale(const QLocale& locale)
{
    m_locale = locale;
    relayout();
}

void DateTimeFieldModel::relayout()
{
    m_dateLayout = layout(dateFormat(m_locale));
    m_timeLayout = layout(timeFormat(m_locale));
    const bool hasAmPm = std::any_of(m_timeLayout.cbegin(), m_timeLayout.cend(),
                                     [](const Segment& s) { return s.part == Part::ampm; });
    const bool lowerHour = std::any_of(m_timeLayout.cbegin(), m_timeLayout.cend(), [](const Segment& s) {
        return s.part == Part::hour && s.pattern.startsWith(QLatin1Char('h'));
    });
    // In Qt's formats H means 0 to 23 even beside an AM/PM marker, so both the marker and a
    // lower-case h are required.
    m_twelveHour = hasAmPm && lowerHour;
    m_typed.clear();
    if (m_selected >= partCount())
        m_selected = -1;
    emit layoutChanged();
    emit displayChanged();
}

// Takes the value from the owner without clamping it and without emitting edited, so a binding
// doesn't report its own change back. The early return matters while typing: apply has already
// stored the value that the owner hands back, so the digits typed so far survive and a second one
// can follow.
void DateTimeFieldModel::setValue(const QDateTime& value)
{
    // Equality compares moments, so the same moment in UTC and in local time counts as equal.
    // Comparing the time spec as well lets such a change through.
    if (value == m_value && value.timeSpec() == m_value.timeSpec())
        return;
    m_value = value;
    m_typed.clear();
    emit valueChanged();
    emit displayChanged();
}

// The current value stays where it is, even if it lies before the new bound. The bound takes
// effect with the next change that passes through apply.
void DateTimeFieldModel::setMinimum(const QDateTime& minimum)
{
    if (minimum == m_minimum && minimum.isValid() == m_minimum.isValid())
        return;
    m_minimum = minimum;
    emit minimumChanged();
}

void DateTimeFieldModel::setDateOnly(bool dateOnly)
{
    if (dateOnly == m_dateOnly)
        return;
    m_dateOnly = dateOnly;
    m_typed.clear();
    // Without the time parts their indexes are no longer valid: with three date parts, a selected
    // hour at index 3 is reset to -1.
    if (m_selected >= partCount())
        m_selected = -1;
    emit layoutChanged();
    emit selectionChanged();
    emit displayChanged();
}

// The position in this list is the index that selection, stepping, typing and the segments share,
// so the date parts must come first, in layout order.
QList<Segment> DateTimeFieldModel::editableParts() const
{
    QList<Segment> out;
    for (const Segment& s : m_dateLayout)
        if (s.part != Part::literal)
            out.append(s);
    if (!m_dateOnly)
        for (const Segment& s : m_timeLayout)
            if (s.part != Part::literal)
                out.append(s);
    return out;
}

int DateTimeFieldModel::partCount() const
{
    return int(editableParts().size());
}

void DateTimeFieldModel::select(int index)
{
    const int i = std::clamp(index, -1, partCount() - 1);
    m_typed.clear();
    m_wheelRest = 0;
    if (i == m_selected) {
        emit displayChanged();
        return;
    }
    m_selected = i;
    emit selectionChanged();
    emit displayChanged();
}

// firstIndex is the index of the first editable part in the list. Literals carry -1 and don't
// advance the count, which keeps the numbering equal to that of editableParts.
QVariantList DateTimeFieldModel::segmentsOf(const QList<Segment>& segments, int firstIndex) const
{
    QVariantList out;
    int index = firstIndex;
    for (const Segment& s : segments) {
        const bool editable = s.part != Part::literal;
        const bool isSelected = editable && index == m_selected;
        QString text = m_value.isValid() || !editable ? partText(s, m_value, m_locale, m_twelveHour) : QStringLiteral("–");
        if (isSelected && !m_typed.isEmpty())
            text = m_typed;
        out.append(QVariantMap{{QStringLiteral("text"), text},
                               {QStringLiteral("editable"), editable},
                               {QStringLiteral("index"), editable ? index : -1},
                               {QStringLiteral("selected"), isSelected}});
        if (editable)
            ++index;
    }
    return out;
}

QVariantList DateTimeFieldModel::timeSegments() const
{
    if (m_dateOnly)
        return {};
    const auto dateParts = std::count_if(m_dateLayout.cbegin(), m_dateLayout.cend(),
                                         [](const Segment& s) { return s.part != Part::literal; });
    return segmentsOf(m_timeLayout, int(dateParts));
}

QString DateTimeFieldModel::text() const
{
    auto joined = [](const QVariantList& list) {
        QString s;
        for (const QVariant& v : list)
            s += v.toMap().value(QStringLiteral("text")).toString();
        return s;
    };
    const QString date = joined(dateSegments());
    return m_dateOnly ? date : date + QLatin1Char(' ') + joined(timeSegments());
}

QString DateTimeFieldModel::accessibleText() const
{
    if (!m_value.isValid())
        return {};
    const QDateTime local = m_value.toLocalTime();
    return m_dateOnly ? m_locale.toString(local.date(), QLocale::LongFormat)
                      : m_locale.toString(local, QLocale::LongFormat);
}

// The value is stored before any signal goes out, so an owner that writes it back on edited meets
// the early return in setValue. If clamping leaves the value as it was, only displayChanged is
// emitted, which still lets the view replace digits that were typed.
void DateTimeFieldModel::apply(const QDateTime& value)
{
    const QDateTime v = clamped(value, m_minimum);
    if (v == m_value) {
        emit displayChanged();
        return;
    }
    m_value = v;
    emit valueChanged();
    emit displayChanged();
    emit edited(v);
}

void DateTimeFieldModel::step(int index, int delta)
{
    const QList<Segment> parts = editableParts();
    if (index < 0 || index >= parts.size() || delta == 0 || !m_value.isValid())
        return;
    m_typed.clear();
    apply(stepped(m_value, parts[index].part, delta));
}

// Small angles add up across calls: three turns of 50 make 150, which gives one step and leaves
// 30. Division truncates toward zero, so turning down works the same way with a negative
// remainder. Moving to another part discards what was gathered.
void DateTimeFieldModel::wheel(int index, int angleDelta)
{
    if (index != m_wheelIndex) {
        m_wheelIndex = index;
        m_wheelRest = 0;
    }
    m_wheelRest += angleDelta;
    const int steps = m_wheelRest / 120;
    m_wheelRest -= steps * 120;
    if (steps != 0)
        step(index, steps);
}

// Applies digits as they come and moves on once no further digit could fit; only a year waits for
// all four. In a month of 31 days, 4 is applied and moves on at once, since 40 is too large, while
// 3 is applied and waits, so that a following 1 makes it 31.
void DateTimeFieldModel::typeDigit(int digit)
{
    const QList<Segment> parts = editableParts();
    if (m_selected < 0 || m_selected >= parts.size() || !m_value.isValid())
        return;
    const Part part = parts[m_selected].part;
    if (part == Part::ampm)
        return;
    auto advance = [this, &parts] {
        m_typed.clear();
        if (m_selected + 1 < parts.size()) {
            ++m_selected;
            emit selectionChanged();
        }
        emit displayChanged();
    };
    m_typed += QString::number(digit);
    if (part == Part::year) {
        if (m_typed.size() < 4) {
            emit displayChanged();
            return;
        }
        const int year = m_typed.toInt();
        if (const auto v = withPart(m_value, Part::year, year))
            apply(*v);
        advance();
        return;
    }
    const QDateTime local = m_value.toLocalTime();
    int low = 0;
    int high = 59;
    switch (part) {
    case Part::day: low = 1; high = local.date().daysInMonth(); break;
    case Part::month: low = 1; high = 12; break;
    case Part::hour: low = m_twelveHour ? 1 : 0; high = m_twelveHour ? 12 : 23; break;
    default: break;
    }
    int n = m_typed.toInt();
    if (n > high) {
        // Too large with the earlier digits: this digit starts afresh.
        m_typed = QString::number(digit);
        n = digit;
    }
    // A leading zero is below the range of days and months, so nothing is applied yet and 05 can
    // still be completed.
    if (n >= low && n <= high) {
        int value = n;
        // The typed hour keeps the current half of the day: in the afternoon 3 becomes 3 + 12 =
        // 15, and 12 becomes 0 + 12 = 12.
        if (part == Part::hour && m_twelveHour)
            value = n % 12 + (local.time().hour() >= 12 ? 12 : 0);
        if (const auto v = withPart(m_value, part, value))
            apply(*v);
    }
    if (n * 10 > high || m_typed.size() >= 2)
        advance();
    else
        emit displayChanged();
}

bool DateTimeFieldModel::key(int key, const QString& text)
{
    const int count = partCount();
    if (count == 0)
        return false;
    switch (key) {
    case Qt::Key_Left:
        select(m_selected < 0 ? 0 : std::max(0, m_selected - 1));
        return true;
    case Qt::Key_Right:
        select(m_selected < 0 ? 0 : std::min(count - 1, m_selected + 1));
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_selected < 0)
            select(0);
        step(m_selected, key == Qt::Key_Up ? 1 : -1);
        return true;
    case Qt::Key_Backspace:
        // Backspace only discards the pending digits; what they have already set in the value
        // stays. With none pending, the key is left to others.
        if (m_typed.isEmpty())
            return false;
        m_typed.clear();
        emit displayChanged();
        return true;
    default: break;
    }
    if (text.size() == 1 && text[0].isDigit()) {
        if (m_selected < 0)
            select(0);
        typeDigit(text[0].digitValue());
        return true;
    }
    if (m_selected >= 0 && text.size() == 1 && editableParts()[m_selected].part == Part::ampm) {
        const QChar c = text[0].toLower();
        const bool am = c == QLatin1Char('a') || (!m_locale.amText().isEmpty() && c == m_locale.amText()[0].toLower());
        const bool pm = c == QLatin1Char('p') || (!m_locale.pmText().isEmpty() && c == m_locale.pmText()[0].toLower());
        // If the locale's two texts start with the same letter, that letter matches both and
        // chooses neither, so the key counts as unused.
        if (am != pm) {
            if (const auto v = withPart(m_value, Part::ampm, pm ? 1 : 0))
                apply(*v);
            return true;
        }
    }
    return false;
}

bool DateTimeFieldModel::setText(const QString& text)
{
    const auto parsed = parse(text, m_locale, m_value);
    if (!parsed)
        return false;
    apply(*parsed);
    return true;
}

void DateTimeFieldModel::openPopover()
{
    const QDate d = m_value.isValid() ? m_value.toLocalTime().date() : QDate::currentDate();
    m_shownMonth = QDate(d.year(), d.month(), 1);
    emit shownMonthChanged();
}

void DateTimeFieldModel::showMonth(int delta)
{
    if (!m_shownMonth.isValid())
        openPopover();
    m_shownMonth = m_shownMonth.addMonths(delta);
    emit shownMonthChanged();
}

QString DateTimeFieldModel::shownMonthTitle() const
{
    if (!m_shownMonth.isValid())
        return {};
    return m_locale.standaloneMonthName(m_shownMonth.month(), QLocale::LongFormat) + QLatin1Char(' ')
        + plainNumbers(m_locale).toString(m_shownMonth.year());
}

// Lists whole weeks, with days of the neighbouring months around the shown one. Up to six days can
// precede the 1st in its week, and 6 + 31 = 37 days don't fit into five weeks, so six weeks hold
// any month and the grid keeps one size.
QVariantList DateTimeFieldModel::monthGrid() const
{
    QVariantList out;
    if (!m_shownMonth.isValid())
        return out;
    const int first = int(m_locale.firstDayOfWeek());
    // Weekdays run from 1 for Monday to 7 for Sunday, and adding 7 keeps the offset from going
    // negative. For a month starting on Wednesday with weeks from Sunday, (3 - 7 + 7) % 7 = 3 days
    // are stepped back.
    const QDate start = m_shownMonth.addDays(-((m_shownMonth.dayOfWeek() - first + 7) % 7));
    for (int i = 0; i < 42; ++i)
        out.append(start.addDays(i));
    return out;
}

QVariantList DateTimeFieldModel::monthCells() const
{
    QVariantList out;
    for (const QVariant& v : monthGrid()) {
        const QDate d = v.toDate();
        out.append(QVariantMap{{QStringLiteral("jd"), d.toJulianDay()}, {QStringLiteral("day"), QString::number(d.day())}});
    }
    return out;
}

QStringList DateTimeFieldModel::weekdaySymbols() const
{
    QStringList out;
    const int first = int(m_locale.firstDayOfWeek());
    // Starts from the same day as monthGrid, so the symbols match its columns. With Sunday first,
    // the second symbol is (7 - 1 + 1) % 7 + 1 = 1, Monday.
    for (int i = 0; i < 7; ++i)
        out.append(m_locale.standaloneDayName((first - 1 + i) % 7 + 1, QLocale::NarrowFormat));
    return out;
}

bool DateTimeFieldModel::dayEnabled(const QDate& day) const
{
    // Whole days are compared, so the minimum's own day can be chosen even when the minimum falls
    // late in it.
    return !m_minimum.isValid() || day >= m_minimum.toLocalTime().date();
}

void DateTimeFieldModel::pickDay(const QDate& day)
{
    if (!day.isValid() || !dayEnabled(day))
        return;
    m_typed.clear();
    // On the minimum's own day the kept time may be too early, and apply then raises it: with a
    // minimum of 14:30, picking that day at 09:00 gives 14:30.
    apply(at(day, m_value.isValid() ? m_value.toLocalTime().time() : QTime(0, 0)));
}

} // namespace tindral
