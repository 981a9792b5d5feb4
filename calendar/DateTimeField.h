#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tindral {

// The rules of the compact date-time field: the user's locale's short date and time laid
// out as parts (day, month, year, hour, minute, AM/PM) with the text between them, each
// part stepped by the keyboard or the wheel, digits typed into a part, text read back, and
// a lower bound. Steps wrap within a part (the 31st steps to the 1st of the same month,
// 23 h to 0 h of the same day); a changed month or year keeps the day inside the month.
namespace datetimefield {

enum class Part { literal, day, month, year, hour, minute, ampm };

struct Segment {
    Part part = Part::literal;
    QString pattern;   // the format token ("dd", "MMM", "h", "AP") or the literal text
    friend bool operator==(const Segment&, const Segment&) = default;
};

// The locale's short date format with a four-digit year, and its short time format.
QString dateFormat(const QLocale& locale);
QString timeFormat(const QLocale& locale);
// A format split into parts and the text between them (quoted text, seconds and zone names
// are dropped with the text around them kept).
QList<Segment> layout(const QString& format);
// One part of `value` as the field shows it.
QString partText(const Segment& segment, const QDateTime& value, const QLocale& locale, bool twelveHour);
// `value` with `part` moved by `delta` steps.
QDateTime stepped(const QDateTime& value, Part part, int delta);
// `value` with `part` set to `number` (for the hour: 0…23); nothing when out of range.
std::optional<QDateTime> withPart(const QDateTime& value, Part part, int number);
// Never before `minimum` (an invalid minimum is no bound).
QDateTime clamped(const QDateTime& value, const QDateTime& minimum);
// Text read back: the field's own form, the locale's short and long forms, ISO "yyyy-MM-dd
// HH:mm"; a date alone takes the time of `current`.
std::optional<QDateTime> parse(const QString& text, const QLocale& locale, const QDateTime& current);

} // namespace datetimefield

// One compact date-time field: the value (local time), an optional lower bound, date only
// (all-day) or date and time, the selected part with typing and stepping, and the calendar
// popover's month. The field reports the user's changes through `edited`; its owner stores
// them and binds `value` back.
class DateTimeFieldModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QDateTime minimum READ minimum WRITE setMinimum NOTIFY minimumChanged)
    Q_PROPERTY(bool dateOnly READ dateOnly WRITE setDateOnly NOTIFY layoutChanged)
    Q_PROPERTY(int selected READ selected WRITE select NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList dateSegments READ dateSegments NOTIFY displayChanged)
    Q_PROPERTY(QVariantList timeSegments READ timeSegments NOTIFY displayChanged)
    Q_PROPERTY(QString accessibleText READ accessibleText NOTIFY displayChanged)
    Q_PROPERTY(QString shownMonthTitle READ shownMonthTitle NOTIFY shownMonthChanged)
    Q_PROPERTY(QVariantList monthGrid READ monthGrid NOTIFY shownMonthChanged)
    // The popover's cells: "jd" (Julian day) and "day" (its number, made here, never by a
    // script date, which would shift it west of UTC).
    Q_PROPERTY(QVariantList monthCells READ monthCells NOTIFY shownMonthChanged)
    Q_PROPERTY(QStringList weekdaySymbols READ weekdaySymbols NOTIFY layoutChanged)

public:
    explicit DateTimeFieldModel(QObject* parent = nullptr);

    // Tests set the locale before use.
    void setLocale(const QLocale& locale);

    QDateTime value() const { return m_value; }
    void setValue(const QDateTime& value);
    QDateTime minimum() const { return m_minimum; }
    void setMinimum(const QDateTime& minimum);
    bool dateOnly() const { return m_dateOnly; }
    void setDateOnly(bool dateOnly);
    // The selected part, counted over the editable parts of the date then the time; -1: none.
    int selected() const { return m_selected; }
    void select(int index);
    int partCount() const;
    QVariantList dateSegments() const { return segmentsOf(m_dateLayout, 0); }
    QVariantList timeSegments() const;
    QString accessibleText() const;
    QString text() const;   // the date and (unless date only) the time, one space apart

    // Keyboard: Left and Right choose the part, Up and Down step it, digits type into it,
    // "a" and "p" choose AM or PM. False for keys the field leaves to others.
    Q_INVOKABLE bool key(int key, const QString& text);
    // The wheel over part `index`: one step per 120 eighths of a degree, up is later.
    Q_INVOKABLE void wheel(int index, int angleDelta);
    Q_INVOKABLE void step(int index, int delta);
    Q_INVOKABLE bool setText(const QString& text);

    // The calendar popover: it opens on the value's month.
    Q_INVOKABLE void openPopover();
    Q_INVOKABLE void showMonth(int delta);
    QDate shownMonth() const { return m_shownMonth; }
    QString shownMonthTitle() const;
    QVariantList monthGrid() const;
    QVariantList monthCells() const;
    Q_INVOKABLE bool dayEnabledJd(qint64 jd) const { return dayEnabled(QDate::fromJulianDay(jd)); }
    Q_INVOKABLE bool isChosenJd(qint64 jd) const { return isChosenDay(QDate::fromJulianDay(jd)); }
    Q_INVOKABLE bool inShownMonthJd(qint64 jd) const { return inShownMonth(QDate::fromJulianDay(jd)); }
    Q_INVOKABLE void pickJulianDay(qint64 jd) { pickDay(QDate::fromJulianDay(jd)); }
    QStringList weekdaySymbols() const;
    Q_INVOKABLE bool dayEnabled(const QDate& day) const;
    Q_INVOKABLE bool isChosenDay(const QDate& day) const { return day == m_value.toLocalTime().date(); }
    Q_INVOKABLE bool inShownMonth(const QDate& day) const { return day.month() == m_shownMonth.month(); }
    // A day from the popover, keeping the time of day.
    Q_INVOKABLE void pickDay(const QDate& day);

signals:
    void valueChanged();
    void minimumChanged();
    void layoutChanged();
    void selectionChanged();
    void displayChanged();
    void shownMonthChanged();
    // The user changed the value (already clamped).
    void edited(const QDateTime& value);

private:
    QList<datetimefield::Segment> editableParts() const;
    QVariantList segmentsOf(const QList<datetimefield::Segment>& segments, int firstIndex) const;
    void relayout();
    void apply(const QDateTime& value);
    void typeDigit(int digit);

    QLocale m_locale;
    QList<datetimefield::Segment> m_dateLayout;
    QList<datetimefield::Segment> m_timeLayout;
    bool m_twelveHour = false;
    QDateTime m_value;
    QDateTime m_minimum;
    bool m_dateOnly = false;
    int m_selected = -1;
    QString m_typed;   // digits typed into the selected part so far
    int m_wheelRest = 0;   // eighths of a degree not yet stepped
    int m_wheelIndex = -1;
    QDate m_shownMonth;
};

} // namespace tindral
