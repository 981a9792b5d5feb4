#include "calendar/CalendarNavigatorState.h"

#include <QKeySequence>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tindral {
namespace {

// A navigator whose "now" is 14:20 on a fixed day, in English.
std::unique_ptr<CalendarNavigatorState> navigator(QDate today, Qt::DayOfWeek first, QDate selected)
{
    auto n = std::make_unique<CalendarNavigatorState>();
    n->now = [today] { return QDateTime(today, QTime(14, 20)); };
    n->firstWeekday = first;
    n->locale = QLocale(QLocale::English, QLocale::UnitedStates);
    n->setSelectedDate(QDateTime(selected, QTime(9, 0)));
    n->appear();
    return n;
}

QDate selectedDay(const CalendarNavigatorState& n)
{
    return n.selectedDate().date();
}

TEST(CalendarNavigator, WeekStripFollowsTheFirstWeekday)
{
    const QDate sunday(2024, 1, 7);
    auto monday = navigator(QDate(2024, 1, 3), Qt::Monday, sunday);
    EXPECT_EQ(monday->startOfWeek(sunday), QDate(2024, 1, 1));
    EXPECT_EQ(monday->weekDays(monday->weekPageIndex(sunday)).first().toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(monday->weekdaySymbols().first(), QStringLiteral("M"));
    auto sundayFirst = navigator(QDate(2024, 1, 3), Qt::Sunday, sunday);
    EXPECT_EQ(sundayFirst->startOfWeek(sunday), QDate(2024, 1, 7));
    EXPECT_EQ(sundayFirst->weekDays(sundayFirst->weekPageIndex(sunday)).last().toDate(), QDate(2024, 1, 13));
    EXPECT_EQ(sundayFirst->weekdaySymbols().first(), QStringLiteral("S"));
}

TEST(CalendarNavigator, PagingTheWeekStrip)
{
    auto n = navigator(QDate(2024, 2, 20), Qt::Monday, QDate(2024, 1, 10));
    n->setWeekPage(n->weekPage().value() + 1);
    EXPECT_EQ(selectedDay(*n), QDate(2024, 1, 17));   // the same weekday
    n->setWeekPage(n->weekPageIndex(QDate(2024, 2, 20)));
    EXPECT_EQ(selectedDay(*n), QDate(2024, 2, 20));   // today's week selects today
    n->selectDay(QDate(2024, 2, 22));
    const int page = n->weekPage().value();
    n->setWeekPage(page);
    EXPECT_EQ(selectedDay(*n), QDate(2024, 2, 22));
}

TEST(CalendarNavigator, PagingTheMonthPager)
{
    struct Row {
        QDate today;
        QDate expected;
    } rows[] = {{QDate(2023, 6, 1), QDate(2024, 2, 1)}, {QDate(2024, 2, 12), QDate(2024, 2, 12)}};
    for (const Row& r : rows) {
        auto n = navigator(r.today, Qt::Monday, QDate(2024, 1, 31));
        n->setMode(QStringLiteral("month"));
        n->step(1);
        EXPECT_EQ(selectedDay(*n), r.expected);
    }
}

TEST(CalendarNavigator, DateKeepingDay)
{
    EXPECT_EQ(CalendarNavigatorState::dateKeepingDay(QDate(2023, 1, 31), 2023, 2), QDate(2023, 2, 28));
    EXPECT_EQ(CalendarNavigatorState::dateKeepingDay(QDate(2024, 2, 29), 2023, std::nullopt), QDate(2023, 2, 28));
    EXPECT_EQ(CalendarNavigatorState::dateKeepingDay(QDate(2024, 5, 15), 2025, 13), QDate(2024, 5, 15));
    auto n = navigator(QDate(2024, 6, 1), Qt::Monday, QDate(2023, 1, 31));
    n->setShowYearPicker(true);
    n->selectMonth(2);
    EXPECT_EQ(selectedDay(*n), QDate(2023, 2, 28));
    EXPECT_FALSE(n->showYearPicker());
    auto inToday = navigator(QDate(2023, 2, 10), Qt::Monday, QDate(2024, 2, 29));
    inToday->selectYear(2023);
    EXPECT_EQ(selectedDay(*inToday), QDate(2023, 2, 10));   // today, in the month picked
}

TEST(CalendarNavigator, ReportedSpanCoversThreeMonthGrids)
{
    auto n = navigator(QDate(2024, 5, 1), Qt::Monday, QDate(2024, 4, 2));
    QSignalSpy spy(n.get(), &CalendarNavigatorState::visibleRangeChanged);
    n->selectDay(QDate(2024, 5, 15));
    ASSERT_GE(spy.count(), 1);
    EXPECT_EQ(spy.last().at(0).toDateTime().date(), QDate(2024, 4, 1));
    EXPECT_EQ(spy.last().at(1).toDateTime().date(), QDate(2024, 7, 8));
}

TEST(CalendarNavigator, ArrowsAndRanges)
{
    auto n = navigator(QDate(2024, 1, 10), Qt::Monday, QDate(2024, 1, 10));
    EXPECT_EQ(n->monthPageMin(), -((2024 - 1950) * 12));
    n->setMode(QStringLiteral("month"));
    EXPECT_EQ(n->previousTooltip(), QStringLiteral("Previous month"));
    n->setMonthPage(120);
    n->step(1);
    EXPECT_EQ(n->monthPage(), 120);
    n->setMonthPage(n->monthPageMin());
    n->step(-1);
    EXPECT_EQ(n->monthPage(), n->monthPageMin());
    EXPECT_EQ(n->monthTitle(), QStringLiteral("January"));
    EXPECT_EQ(n->yearText(), QStringLiteral("1950"));
    // Week arrows move the selection past the clamped page.
    auto w = navigator(QDate(2024, 1, 10), Qt::Monday, QDate(2035, 3, 1));
    EXPECT_EQ(w->weekPage(), 530);
    w->step(1);
    EXPECT_EQ(selectedDay(*w), QDate(2035, 3, 8));
    EXPECT_EQ(w->weekPage(), 530);
    EXPECT_EQ(w->previousTooltip(), QStringLiteral("Previous week"));
}

TEST(CalendarNavigator, ModeSwitchKeepsThePagerOnTheSelection)
{
    auto n = navigator(QDate(2024, 1, 10), Qt::Monday, QDate(2024, 1, 10));
    n->selectDay(QDate(2024, 8, 20));
    n->setMode(QStringLiteral("month"));
    EXPECT_EQ(n->monthPage(), 7);
    EXPECT_EQ(n->monthTitle(), QStringLiteral("August"));
    n->setMode(QStringLiteral("week"));
    EXPECT_EQ(n->weekPage(), n->weekPageIndex(QDate(2024, 8, 20)));
}

TEST(CalendarNavigator, TodayAndThePicker)
{
    auto n = navigator(QDate(2024, 1, 10), Qt::Monday, QDate(2024, 1, 12));
    EXPECT_FALSE(n->selectedIsToday());
    n->jumpToToday();
    EXPECT_TRUE(n->selectedIsToday());
    EXPECT_EQ(n->selectedDate().time(), QTime(14, 20));   // the moment, not midnight
    QSignalSpy held(n.get(), &CalendarNavigatorState::popoverActiveChanged);
    n->toggleYearPicker();
    n->toggleYearPicker();
    ASSERT_EQ(held.count(), 2);
    EXPECT_TRUE(held.at(0).at(0).toBool());
    EXPECT_FALSE(held.at(1).at(0).toBool());
    EXPECT_EQ(n->selectableYears().first().toInt(), 1950);
    EXPECT_EQ(n->selectableYears().last().toInt(), 2033);
}

// Which key moves how far: the arrows page as the buttons do, the page keys a month (a year
// with Ctrl, as Command is here), Home and Ctrl+T go to today, Escape closes the popover;
// nothing else is taken.
TEST(CalendarNavigator, KeysAndWhatTheyDo)
{
    using Kind = CalendarNavigatorState::KeyAction::Kind;
    using Action = CalendarNavigatorState::KeyAction;
    struct Row {
        int key;
        Qt::KeyboardModifiers modifiers;
        Action action;
    } rows[] = {
        {Qt::Key_Left, Qt::NoModifier, {Kind::page, -1}},
        {Qt::Key_Right, Qt::NoModifier, {Kind::page, 1}},
        {Qt::Key_Right, Qt::KeypadModifier, {Kind::page, 1}},
        {Qt::Key_PageUp, Qt::NoModifier, {Kind::months, -1}},
        {Qt::Key_PageDown, Qt::NoModifier, {Kind::months, 1}},
        {Qt::Key_PageUp, Qt::ControlModifier, {Kind::months, -12}},
        {Qt::Key_PageDown, Qt::ControlModifier, {Kind::months, 12}},
        {Qt::Key_Home, Qt::NoModifier, {Kind::today, 0}},
        {Qt::Key_T, Qt::ControlModifier, {Kind::today, 0}},
        {Qt::Key_Escape, Qt::NoModifier, {Kind::dismiss, 0}},
        // Not the navigator's: typing, other modifiers, the vertical arrows.
        {Qt::Key_T, Qt::NoModifier, {}},
        {Qt::Key_Left, Qt::ShiftModifier, {}},
        {Qt::Key_Right, Qt::ControlModifier, {}},
        {Qt::Key_PageDown, Qt::ShiftModifier, {}},
        {Qt::Key_PageDown, Qt::ControlModifier | Qt::AltModifier, {}},
        {Qt::Key_Home, Qt::ControlModifier, {}},
        {Qt::Key_Up, Qt::NoModifier, {}},
        {Qt::Key_Escape, Qt::ShiftModifier, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(QKeySequence(r.key | int(r.modifiers)).toString().toStdString());
        EXPECT_EQ(CalendarNavigatorState::keyAction(r.key, r.modifiers), r.action);
    }
}

// In month mode the keys move the month pager, clamped to January 1950 and ten years ahead;
// the selection follows the month shown.
TEST(CalendarNavigator, KeysPageTheMonthsAndClampAtTheEnds)
{
    auto n = navigator(QDate(2024, 5, 15), Qt::Monday, QDate(2024, 5, 15));
    n->setMode(QStringLiteral("month"));
    EXPECT_TRUE(n->handleKey(Qt::Key_PageDown, Qt::NoModifier));
    EXPECT_EQ(n->monthPage(), 1);
    EXPECT_EQ(selectedDay(*n), QDate(2024, 6, 1));
    EXPECT_TRUE(n->handleKey(Qt::Key_Right, Qt::NoModifier));
    EXPECT_EQ(n->monthPage(), 2);
    EXPECT_TRUE(n->handleKey(Qt::Key_PageUp, Qt::ControlModifier));
    EXPECT_EQ(n->monthPage(), -10);
    EXPECT_EQ(n->monthTitle(), QStringLiteral("July"));
    EXPECT_EQ(n->yearText(), QStringLiteral("2023"));
    EXPECT_TRUE(n->handleKey(Qt::Key_Home, Qt::NoModifier));
    EXPECT_EQ(n->monthPage(), 0);
    EXPECT_TRUE(n->selectedIsToday());

    // The far end: a year from eight months before it stops on its last month, and stays.
    n->setMonthPage(112);
    EXPECT_TRUE(n->handleKey(Qt::Key_PageDown, Qt::ControlModifier));
    EXPECT_EQ(n->monthPage(), 120);
    EXPECT_FALSE(n->stepMonths(1));
    EXPECT_TRUE(n->handleKey(Qt::Key_PageDown, Qt::NoModifier));   // still taken, goes nowhere
    EXPECT_EQ(n->monthPage(), 120);
    // The near end: January 1950.
    n->setMonthPage(n->monthPageMin() + 3);
    EXPECT_TRUE(n->handleKey(Qt::Key_PageUp, Qt::ControlModifier));
    EXPECT_EQ(n->monthPage(), n->monthPageMin());
    EXPECT_EQ(selectedDay(*n), QDate(1950, 1, 1));
    EXPECT_TRUE(n->handleKey(Qt::Key_Left, Qt::NoModifier));
    EXPECT_EQ(n->monthPage(), n->monthPageMin());
    EXPECT_FALSE(n->handleKey(Qt::Key_A, Qt::NoModifier));
    // Escape closes the popover, and is not taken while it is closed.
    n->setShowYearPicker(true);
    EXPECT_TRUE(n->handleKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(n->showYearPicker());
    EXPECT_FALSE(n->handleKey(Qt::Key_Escape, Qt::NoModifier));
}

// In week mode the page keys keep the day of the month (the last day when the month is
// shorter) and select today in today's month; the arrows page a week.
TEST(CalendarNavigator, KeysInWeekModeKeepTheDay)
{
    auto n = navigator(QDate(2024, 5, 15), Qt::Monday, QDate(2024, 1, 31));
    n->handleKey(Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(selectedDay(*n), QDate(2024, 2, 29));
    EXPECT_EQ(n->weekPage(), n->weekPageIndex(QDate(2024, 2, 29)));
    n->handleKey(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(selectedDay(*n), QDate(2025, 2, 28));
    n->handleKey(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(selectedDay(*n), QDate(2024, 2, 28));
    n->handleKey(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(selectedDay(*n), QDate(2024, 3, 6));
    n->selectDay(QDate(2024, 4, 3));
    n->handleKey(Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_TRUE(n->selectedIsToday());   // May is today's month
    n->handleKey(Qt::Key_PageUp, Qt::NoModifier);
    EXPECT_EQ(selectedDay(*n), QDate(2024, 4, 15));
    n->handleKey(Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(n->selectedIsToday());
}

// The title and year roll the way the anchor moved; the way is known before the anchor's
// own change, so a text bound to both rolls the right way at once.
TEST(CalendarNavigator, TheAnchorTellsWhichWayItMoved)
{
    auto n = navigator(QDate(2024, 5, 15), Qt::Monday, QDate(2024, 5, 15));
    n->setMode(QStringLiteral("month"));
    QList<bool> seenAtChange;
    QObject::connect(n.get(), &CalendarNavigatorState::anchorChanged, [&] { seenAtChange << n->anchorMovedBack(); });
    n->step(-1);
    n->step(-1);
    n->step(1);
    n->handleKey(Qt::Key_PageUp, Qt::ControlModifier);
    n->setMode(QStringLiteral("week"));
    n->selectDay(QDate(2024, 1, 1));
    n->handleKey(Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(seenAtChange, (QList<bool>{true, true, false, true, false, true}));
}

} // namespace
} // namespace tindral
