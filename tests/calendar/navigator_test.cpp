#include "calendar/CalendarNavigatorState.h"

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

} // namespace
} // namespace tindral
