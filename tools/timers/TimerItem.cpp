/*
 * Holds one timer's state machine and its JSON form. A running countdown keeps its end instant and
 * a running stopwatch its start instant, so readings are computed from the `now` passed in and no
 * tick has to update the item. Pausing turns that instant into seconds in `banked`, which start
 * picks up again. Pomodoro phases use the same status and end, and move on through enterPhase or
 * advancePhaseIdle. No method here sets the finished status, so a running timer past its end reads
 * 0 left until something else changes it.
 */
#include "TimerItem.h"

#include "platform/JsonFile.h"
#include "platform/Scheduler.h"

#include <QUuid>
#include <cmath>

#include <QJsonArray>
#include <QJsonObject>

namespace tindral {

// The table is built on the first call and lives as long as the program, so the returned reference
// stays valid. The three tables below work the same way.
const std::vector<std::pair<TimerKind, QString>>& EnumInfo<TimerKind>::cases()
{
    static const std::vector<std::pair<TimerKind, QString>> c{
        {TimerKind::countdown, QStringLiteral("countdown")},
        {TimerKind::pomodoro, QStringLiteral("pomodoro")},
        {TimerKind::stopwatch, QStringLiteral("stopwatch")},
        {TimerKind::hydration, QStringLiteral("hydration")},
    };
    return c;
}

const std::vector<std::pair<TimerStatus, QString>>& EnumInfo<TimerStatus>::cases()
{
    static const std::vector<std::pair<TimerStatus, QString>> c{
        {TimerStatus::idle, QStringLiteral("idle")},
        {TimerStatus::running, QStringLiteral("running")},
        {TimerStatus::paused, QStringLiteral("paused")},
        {TimerStatus::finished, QStringLiteral("finished")},
    };
    return c;
}

const std::vector<std::pair<PomodoroPhase, QString>>& EnumInfo<PomodoroPhase>::cases()
{
    static const std::vector<std::pair<PomodoroPhase, QString>> c{
        {PomodoroPhase::focus, QStringLiteral("focus")},
        {PomodoroPhase::shortBreak, QStringLiteral("shortBreak")},
        {PomodoroPhase::longBreak, QStringLiteral("longBreak")},
    };
    return c;
}

const std::vector<std::pair<TimerAccent, QString>>& EnumInfo<TimerAccent>::cases()
{
    static const std::vector<std::pair<TimerAccent, QString>> c{
        {TimerAccent::indigo, QStringLiteral("indigo")}, {TimerAccent::orange, QStringLiteral("orange")},
        {TimerAccent::mint, QStringLiteral("mint")},     {TimerAccent::sky, QStringLiteral("sky")},
        {TimerAccent::pink, QStringLiteral("pink")},     {TimerAccent::amber, QStringLiteral("amber")},
    };
    return c;
}

QJsonValue TimerItem::toJson() const
{
    QJsonArray lapArray;
    for (double l : laps)
        lapArray.append(l);
    QJsonObject o{
        {QStringLiteral("id"), id},
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("title"), title},
        {QStringLiteral("accent"), rawValue(accent)},
        {QStringLiteral("duration"), duration},
        {QStringLiteral("status"), rawValue(status)},
        {QStringLiteral("banked"), banked},
        {QStringLiteral("laps"), lapArray},
        {QStringLiteral("phase"), rawValue(phase)},
        {QStringLiteral("completedFocus"), completedFocus},
        {QStringLiteral("glasses"), glasses},
        {QStringLiteral("glassesDay"), glassesDay},
    };
    // An unset instant is left out rather than written as null; readOptionalDate takes a missing
    // key as unset.
    if (endsAt)
        o.insert(QStringLiteral("endsAt"), json::referenceSeconds(*endsAt));
    if (startedAt)
        o.insert(QStringLiteral("startedAt"), json::referenceSeconds(*startedAt));
    if (finishedAt)
        o.insert(QStringLiteral("finishedAt"), json::referenceSeconds(*finishedAt));
    return o;
}

namespace {

// Writes `out` only when the text names a known case; a missing key, a non-string or an unknown
// name answers false.
template<typename E>
bool readEnum(const QJsonObject& o, const char* key, E& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return false;
    auto e = fromRawValue<E>(v.toString());
    if (!e)
        return false;
    out = *e;
    return true;
}

// Missing or null is a success that leaves `out` empty. Only a value that is present but can't be
// read as a date fails.
bool readOptionalDate(const QJsonObject& o, const char* key, std::optional<QDateTime>& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    out = json::referenceDate(v);
    return out.has_value();
}

// A whole number that a qint64 holds (the conversion of one outside its range is undefined).
bool readInt(const QJsonValue& v, qint64& out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The upper bound is exclusive because 2^63 is one more than the largest qint64. The negated
    // test also turns away NaN, and the trunc comparison refuses fractions such as 2.5.
    if (!(d >= -0x1p63 && d < 0x1p63) || d != std::trunc(d))
        return false;
    out = qint64(d);
    return true;
}

} // namespace

// All or nothing: one missing or mistyped required field, one bad lap or one unknown enum name
// gives nullopt, never a half-filled item. Only the three instants may be absent.
std::optional<TimerItem> TimerItem::fromJson(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject o = v.toObject();
    TimerItem t;
    const QJsonValue id = o.value(QStringLiteral("id")), title = o.value(QStringLiteral("title")),
                     duration = o.value(QStringLiteral("duration")), banked = o.value(QStringLiteral("banked")),
                     laps = o.value(QStringLiteral("laps")), day = o.value(QStringLiteral("glassesDay"));
    if (!id.isString() || !title.isString() || !duration.isDouble() || !banked.isDouble() || !laps.isArray() ||
        !day.isString())
        return std::nullopt;
    t.id = id.toString();
    t.title = title.toString();
    t.duration = duration.toDouble();
    t.banked = banked.toDouble();
    t.glassesDay = day.toString();
    for (const QJsonValue& l : laps.toArray()) {
        if (!l.isDouble())
            return std::nullopt;
        t.laps.append(l.toDouble());
    }
    if (!readEnum(o, "kind", t.kind) || !readEnum(o, "accent", t.accent) || !readEnum(o, "status", t.status) ||
        !readEnum(o, "phase", t.phase))
        return std::nullopt;
    if (!readInt(o.value(QStringLiteral("completedFocus")), t.completedFocus) ||
        !readInt(o.value(QStringLiteral("glasses")), t.glasses))
        return std::nullopt;
    if (!readOptionalDate(o, "endsAt", t.endsAt) || !readOptionalDate(o, "startedAt", t.startedAt) ||
        !readOptionalDate(o, "finishedAt", t.finishedAt))
        return std::nullopt;
    return t;
}

namespace {

// Signed, with millisecond resolution: negative when `to` lies before `from`, so callers clamp it.
double seconds(const QDateTime& from, const QDateTime& to)
{
    return from.msecsTo(to) / 1000.0;
}

double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

// Only the pomodoro breaks have lengths of their own; a focus round and the other kinds use
// `duration`.
double TimerItem::phaseLength() const
{
    if (kind == TimerKind::pomodoro) {
        if (phase == PomodoroPhase::shortBreak)
            return shortBreakLength;
        if (phase == PomodoroPhase::longBreak)
            return longBreakLength;
    }
    return duration;
}

// For timers that count down. A paused stopwatch would answer its elapsed time here, because
// `banked` holds time left for the other kinds but time passed for a stopwatch.
double TimerItem::remaining(const QDateTime& now) const
{
    switch (status) {
    case TimerStatus::running:
        return endsAt ? std::max(0.0, finiteOrZero(seconds(now, *endsAt))) : 0.0;
    case TimerStatus::paused:
        return banked;
    case TimerStatus::finished:
        return 0;
    case TimerStatus::idle:
        break;
    }
    return phaseLength();
}

double TimerItem::elapsed(const QDateTime& now) const
{
    // The clamp keeps a clock that was set back from taking the reading below what was already
    // banked.
    if (status == TimerStatus::running && startedAt)
        return banked + std::max(0.0, seconds(*startedAt, now));
    return banked;
}

// A stopwatch fills once a minute, so 75 s gives 0.25. Other kinds give the share still left,
// falling from 1 to 0.
double TimerItem::progress(const QDateTime& now) const
{
    if (kind == TimerKind::stopwatch)
        return std::fmod(elapsed(now), 60.0) / 60.0;
    const double base = phaseLength();
    if (!(base > 0))
        return 0;
    const double p = remaining(now) / base;
    if (!std::isfinite(p) || p < 0)
        return 0;
    return std::min(p, 1.0);
}

void TimerItem::start(const QDateTime& now)
{
    if (kind == TimerKind::stopwatch) {
        startedAt = now;
    } else {
        // Resuming uses the banked rest; starting from any other status takes the full phase. A
        // stopwatch needs no such choice, since elapsed adds `banked` to the new run.
        const double length = status == TimerStatus::paused ? banked : phaseLength();
        endsAt = now.addMSecs(qint64(std::llround(length * 1000.0)));
    }
    status = TimerStatus::running;
}

void TimerItem::pause(const QDateTime& now)
{
    // Must come first: elapsed and remaining read the status and the instants that the next lines
    // clear.
    banked = kind == TimerKind::stopwatch ? elapsed(now) : remaining(now);
    endsAt.reset();
    startedAt.reset();
    status = TimerStatus::paused;
}

void TimerItem::addTime(double s, const QDateTime& now)
{
    switch (status) {
    case TimerStatus::running: {
        const double t = remaining(now) + s;
        endsAt = now.addMSecs(qint64(std::llround(t * 1000.0)));
        // `duration` grows with the time left so that progress stays within 1. With 280 of 300 s
        // left, adding 60 makes both 340; with 100 left, the time left becomes 160 and `duration`
        // stays 300.
        duration = std::max(duration, t);
        break;
    }
    case TimerStatus::paused:
        banked += s;
        duration = std::max(duration, banked);
        break;
    case TimerStatus::idle:
    case TimerStatus::finished:
        // Nothing is left to extend, so the added time becomes the whole duration and the timer
        // starts at once.
        duration = s;
        endsAt = now.addMSecs(qint64(std::llround(s * 1000.0)));
        status = TimerStatus::running;
        break;
    }
}

PomodoroPhase TimerItem::nextPhase() const
{
    if (phase != PomodoroPhase::focus)
        return PomodoroPhase::focus;
    // Counts the round now ending, which is not yet in completedFocus: with 3 done, the fourth
    // leads to the long break.
    return (completedFocus + 1) % 4 == 0 ? PomodoroPhase::longBreak : PomodoroPhase::shortBreak;
}

void TimerItem::enterPhase(PomodoroPhase p, const QDateTime& now)
{
    // Checks the phase being left, so it must run before `phase` is overwritten. The end is
    // computed after that, because phaseLength depends on the new phase.
    if (phase == PomodoroPhase::focus)
        ++completedFocus;
    phase = p;
    endsAt = now.addMSecs(qint64(std::llround(phaseLength() * 1000.0)));
    status = TimerStatus::running;
}

void TimerItem::advancePhaseIdle()
{
    // Taken before completedFocus rises, since nextPhase adds the ending round itself.
    const PomodoroPhase p = nextPhase();
    phase = p;
    // nextPhase leads to a break only from focus, so a break here means a focus round was just
    // completed.
    if (p != PomodoroPhase::focus)
        ++completedFocus;
    status = TimerStatus::idle;
    endsAt.reset();
}

// Leaves `duration`, `glasses` and `glassesDay` alone, so resetting a hydration timer keeps the
// day's count.
void TimerItem::reset()
{
    status = TimerStatus::idle;
    endsAt.reset();
    startedAt.reset();
    banked = 0;
    laps.clear();
    if (kind == TimerKind::pomodoro) {
        phase = PomodoroPhase::focus;
        completedFocus = 0;
    }
}

void TimerItem::logGlass(const QString& today, const QDateTime& now)
{
    // The count restarts lazily, with the first glass logged under a new day key. Until then
    // `glasses` still holds the old day's number, so readers must compare `glassesDay` too.
    if (glassesDay != today) {
        glassesDay = today;
        glasses = 0;
    }
    ++glasses;
    // A glass restarts the full wait of a running reminder; in any other status only the count
    // changes.
    if (status == TimerStatus::running)
        endsAt = now.addMSecs(qint64(std::llround(duration * 1000.0)));
}

void TimerItem::addLap(const QDateTime& now)
{
    // Stores the total time, not the split: laps at 20 s and 45 s are kept as 20 and 45.
    laps.append(elapsed(now));
}

TimerItem TimerItem::make(TimerKind kind, const QString& title, TimerAccent accent, double duration)
{
    TimerItem t;
    t.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    t.kind = kind;
    t.title = title;
    t.accent = accent;
    t.duration = duration;
    return t;
}

// Each call makes new ids, so two calls never give items that match by id. Lengths are in seconds:
// 25 minutes of focus and an hour between glasses.
QList<TimerItem> TimerItem::builtIns()
{
    return {make(TimerKind::pomodoro, QStringLiteral("Pomodoro"), TimerAccent::orange, 1500),
            make(TimerKind::stopwatch, QStringLiteral("Stopwatch"), TimerAccent::mint, 0),
            make(TimerKind::hydration, QStringLiteral("Hydration"), TimerAccent::sky, 3600)};
}

// Month and day are not zero-padded, so 5 March ends in "-3-5". Keys are good for equality, but
// don't sort by date as text.
QString TimerItem::dayKey(const QDate& date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString TimerItem::todayKey()
{
    // Converted to local time first, so the day changes at the user's midnight rather than at
    // UTC's.
    return dayKey(Scheduler::shared().wallNow().toLocalTime().date());
}

} // namespace tindral
