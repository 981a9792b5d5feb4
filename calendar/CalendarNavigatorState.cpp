/*
 * Keeps a selected moment, a week page and a month page in step, counting pages from the present
 * week or month. A new selection goes through setSelectedDate, which stores it, moves both pages
 * with syncPages and reports the days that may be shown next. A new page takes the other way:
 * onWeekPage or onMonthPage picks a day and hands it to setSelectedDate. The two paths do not
 * loop, because setters return early on an unchanged value and syncPages writes the pages
 * directly. Code that can move the anchor reads anchorDate beforehand, so that announceAnchor can
 * compare.
 */
#include "CalendarNavigatorState.h"

#include "shell/ShellServices.h"

#include <algorithm>

namespace tindral {

CalendarNavigatorState::CalendarNavigatorState(QObject* parent)
    : QObject(parent)
{
    // The default clock is read here, since a replacement can be assigned only after construction.
    // Both pages stay empty until a setter or syncPages fills them.
    m_selected = now();
}

void CalendarNavigatorState::setSelectedDate(const QDateTime& date)
{
    if (!date.isValid() || date == m_selected)
        return;
    const QDate oldAnchor = anchorDate();
    m_selected = date;
    emit selectedDateChanged();
    // In week mode the anchor is the selected day, so its change is told here; in month mode it
    // hangs on the month page and syncPages tells it.
    announceAnchor(oldAnchor);
    syncPages();
    reportVisibleRange();
}

void CalendarNavigatorState::setModeName(const QString& name)
{
    const Mode m = name == QLatin1String("month") ? Mode::month : Mode::week;
    if (m == m_mode)
        return;
    const QDate oldAnchor = anchorDate();
    m_mode = m;
    emit modeChanged();
    announceAnchor(oldAnchor);
    reportVisibleRange();
}

void CalendarNavigatorState::setWeekPage(int page)
{
    // An empty page differs from any number, so a first write of 0 still goes through.
    if (m_weekPage == page)
        return;
    m_weekPage = page;
    emit weekPageChanged();
    // No anchor is announced here, as it does not depend on the week page; in week mode it moves
    // if onWeekPage selects another day.
    onWeekPage();
}

void CalendarNavigatorState::setMonthPage(int page)
{
    if (m_monthPage == page)
        return;
    const QDate oldAnchor = anchorDate();
    m_monthPage = page;
    emit monthPageChanged();
    announceAnchor(oldAnchor);
    onMonthPage();
    reportVisibleRange();
}

void CalendarNavigatorState::setShowYearPicker(bool show)
{
    if (show == m_showYearPicker)
        return;
    m_showYearPicker = show;
    emit showYearPickerChanged();
    emit popoverActiveChanged(show);
}

void CalendarNavigatorState::announceAnchor(const QDate& before)
{
    const QDate after = anchorDate();
    if (after == before)
        return;
    const bool back = after < before;
    if (back != m_anchorMovedBack) {
        m_anchorMovedBack = back;
        emit anchorDirectionChanged();
    }
    emit anchorChanged();
}

QDate CalendarNavigatorState::anchorDate() const
{
    if (m_mode == Mode::week)
        return m_selected.toLocalTime().date();
    // A month page not yet set counts as 0, the present month.
    return startOfMonthPage(m_monthPage.value_or(0));
}

QString CalendarNavigatorState::monthTitle() const
{
    return locale.standaloneMonthName(anchorDate().month(), QLocale::LongFormat);
}

QString CalendarNavigatorState::yearText() const
{
    return QString::number(anchorDate().year());
}

QString CalendarNavigatorState::previousTooltip() const
{
    return m_mode == Mode::week ? QStringLiteral("Previous week") : QStringLiteral("Previous month");
}

QString CalendarNavigatorState::nextTooltip() const
{
    return m_mode == Mode::week ? QStringLiteral("Next week") : QStringLiteral("Next month");
}

QDate CalendarNavigatorState::startOfWeek(const QDate& d) const
{
    // Days since the week began: with weeks from Sunday (7), a Wednesday (3) gives (3 - 7 + 7) % 7
    // = 3 days back. Adding 7 keeps the remainder from going negative.
    return d.addDays(-((d.dayOfWeek() - int(firstWeekday) + 7) % 7));
}

QDate CalendarNavigatorState::startOfWeekPage(int offset) const
{
    return startOfWeek(today()).addDays(7 * qint64(offset));
}

QDate CalendarNavigatorState::startOfMonthPage(int offset) const
{
    return startOfMonth(today()).addMonths(offset);
}

int CalendarNavigatorState::weekPageMin() const
{
    // Both dates are week starts, so the days between them divide by 7 exactly. The result is kept
    // from the first call on, which is why the clock and firstWeekday must be set before it.
    if (!m_weekMin)
        m_weekMin = -int(startOfWeek(QDate(1950, 1, 1)).daysTo(startOfWeek(today())) / 7);
    return *m_weekMin;
}

int CalendarNavigatorState::monthPageMin() const
{
    if (!m_monthMin) {
        const QDate t = today();
        // In March 2025 this is -(75 * 12 + 3 - 1) = -902, which leads back to January 1950.
        m_monthMin = -((t.year() - 1950) * 12 + t.month() - 1);
    }
    return *m_monthMin;
}

int CalendarNavigatorState::weekPageIndex(const QDate& d) const
{
    const int weeks = int(startOfWeek(today()).daysTo(startOfWeek(d)) / 7);
    // A day beyond the limits gets the first or last page, so the page returned need not contain
    // it.
    return std::clamp(weeks, weekPageMin(), weekPageMax());
}

int CalendarNavigatorState::monthPageIndex(const QDate& d) const
{
    const QDate t = today();
    // From November 2024 to February 2025: 1 * 12 + 2 - 11 = 3 pages.
    const int months = (d.year() - t.year()) * 12 + d.month() - t.month();
    return std::clamp(months, monthPageMin(), monthPageMax());
}

QList<QDate> CalendarNavigatorState::days(const QDate& start, int count)
{
    QList<QDate> out;
    for (int i = 0; i < count; ++i) {
        const QDate d = start.addDays(i);
        // Days outside the range QDate can hold are dropped, so the list can be shorter than
        // `count`.
        if (d.isValid())
            out.append(d);
    }
    return out;
}

QDate CalendarNavigatorState::dateKeepingDay(const QDate& base, int year, std::optional<int> month)
{
    const QDate first(year, month.value_or(base.month()), 1);
    // A year or month that makes no date, such as year 0, leaves the base as it was.
    if (!first.isValid())
        return base;
    // The day is cut to the month's length: 31 January moved to February 2025 becomes the 28th. An
    // invalid base has day 0 and counts as the 1st.
    const int day = std::min(base.day() > 0 ? base.day() : 1, first.daysInMonth());
    return first.addDays(day - 1);
}

std::pair<QDate, QDate> CalendarNavigatorState::visibleRange() const
{
    // Runs from the week that opens the previous month to the end of the next month's six-week
    // grid. With weeks from Monday and an anchor in March 2025, that is 27 January up to, not
    // including, 12 May.
    const QDate m = startOfMonth(anchorDate());
    const QDate previous = m.addMonths(-1), next = m.addMonths(1);
    const QList<QDate> grid = days(startOfWeek(next), 42);
    return {startOfWeek(previous), grid.isEmpty() ? next : grid.last().addDays(1)};
}

QVariantList CalendarNavigatorState::weekDays(int page) const
{
    QVariantList out;
    for (const QDate& d : days(startOfWeekPage(page), 7))
        out.append(QVariant::fromValue(d));
    return out;
}

QVariantList CalendarNavigatorState::monthGrid(int page) const
{
    QVariantList out;
    // Six weeks hold the longest case: 31 days after up to 6 days of the month before make 37,
    // more than five weeks.
    for (const QDate& d : days(startOfWeek(startOfMonthPage(page)), 42))
        out.append(QVariant::fromValue(d));
    return out;
}

namespace {

QVariantMap cell(const QDate& d, const QLocale& locale, const QDate& today)
{
    return QVariantMap{
        {QStringLiteral("jd"), d.toJulianDay()},
        {QStringLiteral("day"), QString::number(d.day())},
        {QStringLiteral("weekday"), locale.dayName(d.dayOfWeek(), QLocale::ShortFormat)},
        {QStringLiteral("today"), d == today},
    };
}

} // namespace

QVariantList CalendarNavigatorState::weekCells(int page) const
{
    QVariantList out;
    // One reading of the clock serves the whole page, so midnight passing meanwhile cannot mark
    // two days as today.
    const QDate now = today();
    for (const QDate& d : days(startOfWeekPage(page), 7))
        out.append(cell(d, locale, now));
    return out;
}

QVariantList CalendarNavigatorState::monthCells(int page) const
{
    QVariantList out;
    const QDate now = today();
    const QDate first = startOfMonthPage(page);
    for (const QDate& d : days(startOfWeek(first), 42)) {
        QVariantMap m = cell(d, locale, now);
        m.insert(QStringLiteral("inMonth"), d.year() == first.year() && d.month() == first.month());
        out.append(m);
    }
    return out;
}

bool CalendarNavigatorState::inMonthOfPage(const QDate& day, int page) const
{
    const QDate first = startOfMonthPage(page);
    return day.year() == first.year() && day.month() == first.month();
}

QString CalendarNavigatorState::weekdayShort(const QDate& day) const
{
    return locale.dayName(day.dayOfWeek(), QLocale::ShortFormat);
}

QStringList CalendarNavigatorState::weekdaySymbols() const
{
    // Very short standalone names, from the first day of the week on.
    QStringList out;
    for (int i = 0; i < 7; ++i) {
        // Turns the 1-to-7 day number into 0-to-6, rotates it and turns it back: from Sunday, i =
        // 0 gives 7 and i = 1 gives 1.
        const int dow = (int(firstWeekday) - 1 + i) % 7 + 1;
        out.append(locale.standaloneDayName(dow, QLocale::NarrowFormat));
    }
    return out;
}

QStringList CalendarNavigatorState::monthChipTitles() const
{
    QStringList out;
    for (int m = 1; m <= 12; ++m)
        out.append(locale.monthName(m, QLocale::ShortFormat));
    return out;
}

QVariantList CalendarNavigatorState::selectableYears() const
{
    QVariantList out;
    const int current = today().year();
    // December of the last year is at most 9 * 12 + 11 = 119 months ahead, within monthPageMax. A
    // clock set before 1950 starts the list at its own year.
    for (int y = std::min(current, 1950); y <= current + 9; ++y)
        out.append(y);
    return out;
}

void CalendarNavigatorState::appear()
{
    syncPages();
    // syncPages stays silent when the pages already match, so the range is reported separately.
    reportVisibleRange();
}

void CalendarNavigatorState::syncPages()
{
    const QDate d = m_selected.toLocalTime().date();
    const int wt = weekPageIndex(d), mt = monthPageIndex(d);
    if (m_weekPage == wt && m_monthPage == mt)
        return;
    const QDate oldAnchor = anchorDate();
    const bool weekMoved = m_weekPage != wt, monthMoved = m_monthPage != mt;
    // Assigned directly rather than through the setters, whose follow-up could pick another day,
    // for instance when the selection lies beyond the page limits and its page is clamped. Both
    // are stored before either signal goes out, so a listener sees a matching pair.
    m_weekPage = wt;
    m_monthPage = mt;
    // Both pages follow the selection; the reactions find the selection already in place.
    if (weekMoved)
        emit weekPageChanged();
    if (monthMoved)
        emit monthPageChanged();
    announceAnchor(oldAnchor);
}

void CalendarNavigatorState::reportVisibleRange()
{
    const auto [start, end] = visibleRange();
    if (!start.isValid() || !end.isValid())
        return;
    emit visibleRangeChanged(QDateTime(start, QTime(0, 0)), QDateTime(end, QTime(0, 0)));
}

void CalendarNavigatorState::onWeekPage()
{
    // In month mode the week page follows the selection and must not drive it.
    if (!m_weekPage || m_mode == Mode::month)
        return;
    const QList<QDate> week = days(startOfWeekPage(*m_weekPage), 7);
    const QDate selected = m_selected.toLocalTime().date();
    if (week.contains(selected))
        return;
    // The present week selects today instead of the same weekday.
    if (week.contains(today())) {
        setSelectedDate(QDateTime(today(), QTime(0, 0)));
        return;
    }
    // Keeps the weekday: a Thursday in weeks from Monday has offset 3, so the new week's fourth
    // day is taken.
    const int offset = std::clamp(int(startOfWeek(selected).daysTo(selected)), 0, 6);
    if (offset < week.size())
        setSelectedDate(QDateTime(week[offset], QTime(0, 0)));
}

void CalendarNavigatorState::onMonthPage()
{
    if (!m_monthPage || m_mode == Mode::week)
        return;
    const QDate first = startOfMonthPage(*m_monthPage);
    const QDate selected = m_selected.toLocalTime().date();
    // Paging to the month that already holds the selection keeps the chosen day.
    if (selected.year() == first.year() && selected.month() == first.month())
        return;
    const QDate t = today();
    setSelectedDate(t.year() == first.year() && t.month() == first.month() ? now() : QDateTime(first, QTime(0, 0)));
}

void CalendarNavigatorState::step(int delta)
{
    if (m_mode == Mode::month) {
        const int target = m_monthPage.value_or(0) + delta;
        // A step past the limits is dropped whole, unlike stepMonths, which goes as far as it can.
        if (target >= monthPageMin() && target <= monthPageMax())
            setMonthPage(target);
        return;
    }
    // The selection moves by whole weeks and the page follows through syncPages, so onWeekPage's
    // preference for today does not come in.
    setSelectedDate(m_selected.addDays(7 * qint64(delta)));
}

CalendarNavigatorState::KeyAction CalendarNavigatorState::keyAction(int key, Qt::KeyboardModifiers modifiers)
{
    using Kind = KeyAction::Kind;
    // The keypad's arrows and page keys are the same keys.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    // Exact matches, so a key with Shift or Alt, or Ctrl with another modifier, ends as `none`.
    const bool plain = mods == Qt::NoModifier, ctrl = mods == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (plain)
            return {Kind::page, key == Qt::Key_Left ? -1 : 1};
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Ctrl turns the month into a year: Ctrl+Page Up gives -1 * 12 = -12.
        if (plain || ctrl)
            return {Kind::months, (key == Qt::Key_PageUp ? -1 : 1) * (ctrl ? 12 : 1)};
        break;
    case Qt::Key_Home:
        if (plain)
            return {Kind::today, 0};
        break;
    case Qt::Key_T:
        if (ctrl)
            return {Kind::today, 0};
        break;
    case Qt::Key_Escape:
        if (plain)
            return {Kind::dismiss, 0};
        break;
    default:
        break;
    }
    return {};
}

bool CalendarNavigatorState::handleKey(int key, int modifiers)
{
    const KeyAction action = keyAction(key, Qt::KeyboardModifiers(modifiers));
    switch (action.kind) {
    case KeyAction::Kind::none:
        return false;
    case KeyAction::Kind::page:
        step(action.delta);
        break;
    case KeyAction::Kind::months:
        stepMonths(action.delta);
        break;
    case KeyAction::Kind::today:
        jumpToToday();
        break;
    case KeyAction::Kind::dismiss:
        if (!m_showYearPicker)
            return false;
        setShowYearPicker(false);
        break;
    }
    return true;
}

bool CalendarNavigatorState::stepMonths(int months)
{
    const int current = m_mode == Mode::month ? m_monthPage.value_or(0) : monthPageIndex(anchorDate());
    // From page 115, 12 months forward stop at 120; a further press finds the target unchanged and
    // returns false.
    const int target = std::clamp(current + months, monthPageMin(), monthPageMax());
    if (target == current)
        return false;
    if (m_mode == Mode::month) {
        setMonthPage(target);
        return true;
    }
    const QDate first = startOfMonthPage(target);
    // Goes through select to keep the day of the month, whereas onMonthPage takes the 1st outside
    // the present month.
    select(first.year(), first.month());
    return true;
}

void CalendarNavigatorState::takeKeyboard()
{
    ShellServices::shared().activateDuvivWindowUnderMouse();
}

void CalendarNavigatorState::jumpToToday()
{
    setSelectedDate(now());
}

void CalendarNavigatorState::setMode(const QString& name)
{
    // In week mode the month page can have been moved without the selection, so the pages are
    // brought back to it before the mode changes where the anchor comes from.
    syncPages();
    setModeName(name);
}

void CalendarNavigatorState::selectDay(const QDate& day)
{
    if (day.isValid())
        setSelectedDate(QDateTime(day, QTime(0, 0)));
}

void CalendarNavigatorState::selectMonth(int month)
{
    select(anchorDate().year(), month);
    // Picking a month closes the picker; selectYear leaves it open, so a month can still be
    // chosen.
    setShowYearPicker(false);
}

void CalendarNavigatorState::select(int year, std::optional<int> month)
{
    const QDate selected = m_selected.toLocalTime().date();
    const QDate anchor = anchorDate();
    QDate base = selected;
    // When the month shown is not the selected day's, its 1st is the base, so picking a year keeps
    // the month on view.
    if (m_mode == Mode::month && !(selected.year() == anchor.year() && selected.month() == anchor.month()))
        base = anchor;
    const QDate target = dateKeepingDay(base, year, month);
    const QDate t = today();
    // A target in the present month becomes the present moment: with today 10 June 2025, going
    // from 25 June 2024 to 2025 selects the 10th, not the 25th.
    setSelectedDate(t.year() == target.year() && t.month() == target.month() ? now() : QDateTime(target, QTime(0, 0)));
}

} // namespace tindral
