#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace tindral {

// The state and date arithmetic of the calendar navigator: the selected day, week or month
// mode, the week and month pages (page 0 is the present), the month-and-year picker, and
// the span of days the navigator may show next. Weeks start on `firstWeekday`; "now" is
// injected. The navigator's QML only lays this out.
class CalendarNavigatorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime selectedDate READ selectedDate WRITE setSelectedDate NOTIFY selectedDateChanged)
    Q_PROPERTY(QString mode READ modeName WRITE setModeName NOTIFY modeChanged)
    Q_PROPERTY(int weekPage READ weekPageValue WRITE setWeekPage NOTIFY weekPageChanged)
    Q_PROPERTY(int monthPage READ monthPageValue WRITE setMonthPage NOTIFY monthPageChanged)
    Q_PROPERTY(bool showYearPicker READ showYearPicker WRITE setShowYearPicker NOTIFY showYearPickerChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY anchorChanged)
    Q_PROPERTY(QString yearText READ yearText NOTIFY anchorChanged)
    Q_PROPERTY(int anchorMonth READ anchorMonth NOTIFY anchorChanged)
    Q_PROPERTY(int anchorYear READ anchorYear NOTIFY anchorChanged)
    // The last change of the anchor went back in time: the title and year roll downwards.
    // Told before the anchor's own change, so a text bound to both rolls the right way.
    Q_PROPERTY(bool anchorMovedBack READ anchorMovedBack NOTIFY anchorDirectionChanged)
    Q_PROPERTY(bool selectedIsToday READ selectedIsToday NOTIFY selectedDateChanged)
    Q_PROPERTY(int weekPageMin READ weekPageMin CONSTANT)
    Q_PROPERTY(int weekPageMax READ weekPageMax CONSTANT)
    Q_PROPERTY(int monthPageMin READ monthPageMin CONSTANT)
    Q_PROPERTY(int monthPageMax READ monthPageMax CONSTANT)
    Q_PROPERTY(QStringList weekdaySymbols READ weekdaySymbols CONSTANT)
    Q_PROPERTY(QStringList monthChipTitles READ monthChipTitles CONSTANT)
    Q_PROPERTY(QVariantList selectableYears READ selectableYears CONSTANT)
    Q_PROPERTY(QString previousTooltip READ previousTooltip NOTIFY modeChanged)
    Q_PROPERTY(QString nextTooltip READ nextTooltip NOTIFY modeChanged)

public:
    enum class Mode { week, month };

    // What a key does, on the navigator that has the keyboard. Left and Right page as the
    // arrows do (a week or a month), Page Up and Page Down move a month, with Ctrl a year,
    // Home and Ctrl+T select today, Escape closes the month-and-year popover. Other keys, and
    // these with other modifiers, are not ours.
    struct KeyAction {
        enum class Kind { none, page, months, today, dismiss };
        Kind kind = Kind::none;
        int delta = 0;
        bool operator==(const KeyAction&) const = default;
    };
    static KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers);

    explicit CalendarNavigatorState(QObject* parent = nullptr);

    // The clock, the first day of the week and the locale; tests set them before use.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    Qt::DayOfWeek firstWeekday = QLocale().firstDayOfWeek();
    QLocale locale;

    QDateTime selectedDate() const { return m_selected; }
    void setSelectedDate(const QDateTime& date);
    Mode mode() const { return m_mode; }
    QString modeName() const { return m_mode == Mode::week ? QStringLiteral("week") : QStringLiteral("month"); }
    void setModeName(const QString& name);
    std::optional<int> weekPage() const { return m_weekPage; }
    std::optional<int> monthPage() const { return m_monthPage; }
    int weekPageValue() const { return m_weekPage.value_or(0); }
    int monthPageValue() const { return m_monthPage.value_or(0); }
    void setWeekPage(int page);
    void setMonthPage(int page);
    bool showYearPicker() const { return m_showYearPicker; }
    void setShowYearPicker(bool show);

    QDate today() const { return now().toLocalTime().date(); }
    QDate anchorDate() const;
    QString monthTitle() const;
    QString yearText() const;
    int anchorMonth() const { return anchorDate().month(); }
    int anchorYear() const { return anchorDate().year(); }
    bool selectedIsToday() const { return m_selected.toLocalTime().date() == today(); }
    bool anchorMovedBack() const { return m_anchorMovedBack; }
    QString previousTooltip() const;
    QString nextTooltip() const;

    // Page ranges: back to the first week or month of 1950, forward 530 weeks or 120 months.
    int weekPageMin() const;
    int weekPageMax() const { return 530; }
    int monthPageMin() const;
    int monthPageMax() const { return 120; }

    // Date arithmetic.
    QDate startOfWeek(const QDate& d) const;
    static QDate startOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }
    QDate startOfWeekPage(int offset) const;
    QDate startOfMonthPage(int offset) const;
    int weekPageIndex(const QDate& d) const;
    int monthPageIndex(const QDate& d) const;
    static QList<QDate> days(const QDate& start, int count);
    static QDate dateKeepingDay(const QDate& base, int year, std::optional<int> month);
    std::pair<QDate, QDate> visibleRange() const;

    // For the views.
    Q_INVOKABLE QVariantList weekDays(int page) const;
    Q_INVOKABLE QVariantList monthGrid(int page) const;
    // The cells of a week page and of a month page, as the views draw them: each a map of
    // "jd" (the day as a Julian day number, how the views hand a day back), "day" (its number),
    // "weekday" (its short name), "today", and for the month "inMonth". Every text is made
    // here from the QDate: a script date would turn the day into a moment at UTC midnight,
    // which is the evening before west of UTC.
    Q_INVOKABLE QVariantList weekCells(int page) const;
    Q_INVOKABLE QVariantList monthCells(int page) const;
    Q_INVOKABLE bool isSelectedDay(qint64 julianDay) const { return isSelected(QDate::fromJulianDay(julianDay)); }
    Q_INVOKABLE void selectJulianDay(qint64 julianDay) { selectDay(QDate::fromJulianDay(julianDay)); }
    Q_INVOKABLE bool isSelected(const QDate& day) const { return day == m_selected.toLocalTime().date(); }
    Q_INVOKABLE bool isToday(const QDate& day) const { return day == today(); }
    Q_INVOKABLE bool inMonthOfPage(const QDate& day, int page) const;
    Q_INVOKABLE QString weekdayShort(const QDate& day) const;
    QStringList weekdaySymbols() const;
    QStringList monthChipTitles() const;
    QVariantList selectableYears() const;

    // The navigator's actions.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void syncPages();
    Q_INVOKABLE void reportVisibleRange();
    Q_INVOKABLE void step(int delta);
    // Moves the month shown by `months`, clamped to the month pages: in month mode the
    // month pager moves (the selection follows it), in week mode the selection moves to
    // the same day of that month, today in today's month. False when clamped in place.
    bool stepMonths(int months);
    // Does what the key asks (see keyAction); true when the key is the navigator's, even
    // when clamped at an end, so that it goes nowhere else. Escape is the navigator's only
    // while the popover is open.
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    // The panel takes the keyboard, so that the keys reach the navigator after a click in it.
    Q_INVOKABLE void takeKeyboard();
    Q_INVOKABLE void jumpToToday();
    Q_INVOKABLE void toggleYearPicker() { setShowYearPicker(!m_showYearPicker); }
    Q_INVOKABLE void setMode(const QString& name);
    Q_INVOKABLE void selectDay(const QDate& day);
    Q_INVOKABLE void selectYear(int year) { select(year, std::nullopt); }
    Q_INVOKABLE void selectMonth(int month);
    void select(int year, std::optional<int> month);

signals:
    void selectedDateChanged();
    void modeChanged();
    void weekPageChanged();
    void monthPageChanged();
    void showYearPickerChanged();
    void anchorChanged();
    void anchorDirectionChanged();
    // The span of days [start, end) the navigator may show next.
    void visibleRangeChanged(const QDateTime& start, const QDateTime& end);
    // The month-and-year picker holds the panel open while shown.
    void popoverActiveChanged(bool active);

private:
    void onWeekPage();
    void onMonthPage();
    // Tells the anchor's change from `before`, its direction first.
    void announceAnchor(const QDate& before);

    QDateTime m_selected;
    Mode m_mode = Mode::week;
    std::optional<int> m_weekPage;
    std::optional<int> m_monthPage;
    bool m_showYearPicker = false;
    bool m_anchorMovedBack = false;
    mutable std::optional<int> m_weekMin;
    mutable std::optional<int> m_monthMin;
};

} // namespace tindral
