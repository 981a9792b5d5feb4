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
    static constexpr const char* typeName = "TimerItem";
    QJsonValue toJson() const;
    static std::optional<TimerItem> fromJson(const QJsonValue& v);
};

} // namespace tindral
