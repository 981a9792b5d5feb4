#pragma once

#include "platform/TypedSettings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tindral {

enum class TimerKind { countdown, pomodoro, stopwatch, hydration };
enum class TimerStatus { idle, running, paused, finished };
enum class PomodoroPhase { focus, shortBreak, longBreak };
enum class TimerAccent { indigo, orange, mint, sky, pink, amber };

#define TINDRAL_NAMED_ENUM(E, ...)                                                                  \
    template<>                                                                                      \
    struct EnumInfo<E> {                                                                            \
        using Raw = QString;                                                                        \
        static constexpr StoredAs stored = StoredAs::RawValue;                                      \
        static const std::vector<std::pair<E, QString>>& cases();                                  \
    };
TINDRAL_NAMED_ENUM(TimerKind)
TINDRAL_NAMED_ENUM(TimerStatus)
TINDRAL_NAMED_ENUM(PomodoroPhase)
TINDRAL_NAMED_ENUM(TimerAccent)
#undef TINDRAL_NAMED_ENUM

// One timer, stopwatch, pomodoro or hydration reminder. Durations in seconds.
struct TimerItem {
    QString id;
    TimerKind kind = TimerKind::countdown;
    QString title;
    TimerAccent accent = TimerAccent::indigo;
    double duration = 0;
    TimerStatus status = TimerStatus::idle;
    std::optional<QDateTime> endsAt;
    double banked = 0;
    std::optional<QDateTime> startedAt;
    QList<double> laps;
    PomodoroPhase phase = PomodoroPhase::focus;
    qint64 completedFocus = 0;
    qint64 glasses = 0;
    QString glassesDay;
    std::optional<QDateTime> finishedAt;

    bool operator==(const TimerItem&) const = default;

    // The arithmetic every view and the store apply at an instant. Seconds throughout.
    double phaseLength() const;            // a break's fixed length, else `duration`
    double remaining(const QDateTime& now) const;
    double elapsed(const QDateTime& now) const;
    double progress(const QDateTime& now) const;   // part of the run left; a stopwatch's minute sweep
    void start(const QDateTime& now);
    void pause(const QDateTime& now);
    void addTime(double seconds, const QDateTime& now);
    PomodoroPhase nextPhase() const;
    void enterPhase(PomodoroPhase phase, const QDateTime& now);
    void advancePhaseIdle();
    void reset();
    void logGlass(const QString& today, const QDateTime& now);
    void addLap(const QDateTime& now);
    // Glasses of `today` (0 when the count is of another day).
    qint64 glassesOn(const QString& today) const { return glassesDay == today ? glasses : 0; }

    // A new timer: idle, nothing banked, no dates; a fresh id.
    static TimerItem make(TimerKind kind, const QString& title, TimerAccent accent, double duration);
    // Pomodoro, Stopwatch and Hydration, in the order they are added when missing.
    static QList<TimerItem> builtIns();
    // The day key of a date: year, month and day without leading zeros ("2025-3-7").
    static QString dayKey(const QDate& date);
    static QString todayKey();   // of the scheduler's wall clock, in the local zone

    static constexpr double shortBreakLength = 300;
    static constexpr double longBreakLength = 900;
    static constexpr const char* typeName = "TimerItem";
    QJsonValue toJson() const;
    static std::optional<TimerItem> fromJson(const QJsonValue& v);
};

} // namespace tindral
