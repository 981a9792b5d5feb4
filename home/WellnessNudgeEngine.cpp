/*
 * Chooses at most one wellness reminder at a time and remembers how the user answered it.
 * evaluate() asks candidates() for the reminders that apply, in order of priority, takes the first
 * one that neither a snooze nor Focus holds back, publishes it through setCurrent() and may
 * announce it through peek(). markDone() and dismiss() write the answer to the settings, clear the
 * reminder and evaluate again, so the stored history shapes the next choice. The settings maps are
 * keyed by the names from rawValue().
 */
#include "WellnessNudgeEngine.h"

#include "calendar/CalendarDisplay.h"
#include "calendar/CalendarManager.h"
#include "home/ActivityTracker.h"
#include "home/HomeSettings.h"
#include "platform/Scheduler.h"
#include "shell/VessaViewCoordinator.h"
#include "tasks/FocusModeManager.h"

#include <QJSEngine>
#include <cmath>

namespace tindral {

using Kind = WellnessNudge::Kind;

namespace {

// These names are the keys of the stored history, so renaming one cuts that kind off from its
// saved counts and snoozes. The order here is that of allKinds(); the priority of the reminders
// comes from candidates().
const std::pair<Kind, const char*> kKindNames[] = {
    {Kind::preMeeting, "preMeeting"}, {Kind::realBreak, "realBreak"}, {Kind::water, "water"},
    {Kind::stretch, "stretch"},       {Kind::eyes, "eyes"},           {Kind::meal, "meal"},
    {Kind::lateNight, "lateNight"},   {Kind::overload, "overload"},   {Kind::welcomeBack, "welcomeBack"},
};

// How long a kind stays away after "Done".
double holdAfterDone(Kind kind)
{
    // Values are in seconds: 900 is 15 minutes, 43200 is 12 hours. Each kind has its own case, so
    // the 1800 below serves just as a fallback for a value outside the enum.
    switch (kind) {
    case Kind::preMeeting: return 900;
    case Kind::realBreak: return 7200;
    case Kind::water: return 5400;
    case Kind::stretch: return 3600;
    case Kind::eyes: return 1200;
    case Kind::meal:
    case Kind::lateNight:
    case Kind::overload: return 43200;
    case Kind::welcomeBack: return 900;
    }
    return 1800;
}

double secondsSince1970(const QDateTime& t)
{
    // Stored snoozes use this same unit, so evaluate() can compare them directly with the current
    // time.
    return double(t.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

QString WellnessNudge::rawValue(Kind kind)
{
    for (const auto& [k, name] : kKindNames)
        if (k == kind)
            return QString::fromLatin1(name);
    return {};
}

std::optional<Kind> WellnessNudge::fromRawValue(const QString& raw)
{
    for (const auto& [k, name] : kKindNames)
        if (raw == QLatin1String(name))
            return k;
    return std::nullopt;
}

QList<Kind> WellnessNudge::allKinds()
{
    QList<Kind> out;
    for (const auto& [k, name] : kKindNames)
        out.append(k);
    return out;
}

QString formatWorkDuration(double seconds)
{
    // The test also turns a negative or not-a-number input into 0. For 5459 seconds the division
    // gives 90.98, cut to 90, which reads "1 hr 30 min".
    const qint64 m = seconds > 0 ? qint64(seconds / 60.0) : 0;
    if (m < 60)
        return QStringLiteral("%1 min").arg(m);
    if (m % 60 == 0)
        return QStringLiteral("%1 hr").arg(m / 60);
    return QStringLiteral("%1 hr %2 min").arg(m / 60).arg(m % 60);
}

WellnessNudgeEngine* WellnessNudgeEngineForeign::create(QQmlEngine*, QJSEngine*)
{
    WellnessNudgeEngine* e = &WellnessNudgeEngine::shared();
    // The shared instance belongs to C++; without this the QML engine could take ownership and
    // delete it.
    QJSEngine::setObjectOwnership(e, QJSEngine::CppOwnership);
    return e;
}

WellnessNudgeEngine::WellnessNudgeEngine(QObject* parent)
    : QObject(parent), m_lastPeek(VessaViewCoordinator::distantPast()),
      m_streakStartForPeeks(VessaViewCoordinator::distantPast())
{
    events = [] { return CalendarManager::shared().combinedEvents(); };
    showPeek = [](double seconds, const QString& icon) {
        VessaViewCoordinator::shared().setSneakPeekDuration(seconds);
        // The duration is set before the peek is requested. The icon is captured by value because
        // the lambda can outlive the reference passed in.
        Scheduler::shared().soon([icon] {
            VessaViewCoordinator::shared().setSneakPeek(true, SneakContentType::wellness, 0, icon);
        });
    };
}

double WellnessNudgeEngine::scaled(Kind kind, double seconds) const
{
    // A kind with no stored count reads as 0. For stretch, 3600 seconds becomes 7200 after four
    // dismissals in a row and 14400 from the fifth; markDone() brings it back to 3600.
    const qint64 n = read(keys::wellnessDismissStreak).value(WellnessNudge::rawValue(kind), 0);
    if (n >= 5)
        return seconds * 4;
    if (n == 4)
        return seconds * 2;
    return seconds;
}

QDateTime WellnessNudgeEngine::dateAtHour(int hour, const QDateTime& date)
{
    const QDateTime local = date.toLocalTime();
    const QDateTime at(local.date(), QTime(hour, 0), Qt::LocalTime);
    return at.isValid() ? at : date;
}

std::optional<EventModel> WellnessNudgeEngine::nextMeeting(const QDateTime& now) const
{
    const QList<EventModel> all = events ? events() : QList<EventModel>();
    for (const EventModel& e : filterEventsForDisplay(all)) {
        if (e.isAllDay || e.type.isReminder())
            continue;
        // Only a meeting that starts within the next ten minutes counts: at 10:00 one at 10:10
        // does, one at 10:11 or one starting right now does not. The first match in the filtered
        // list wins; nothing is sorted here.
        const qint64 ahead = now.msecsTo(e.start);
        if (ahead > 0 && ahead <= 600 * 1000)
            return e;
    }
    return std::nullopt;
}

QList<WellnessNudge> WellnessNudgeEngine::candidates(const QDateTime& now) const
{
    const ActivityTracker& tracker = ActivityTracker::shared();
    const double streak = double(tracker.activeSince().msecsTo(Scheduler::shared().wallNow())) / 1000.0;
    const double today = tracker.activeToday();
    const QTime local = now.toLocalTime().time();
    const int hour = local.hour();
    const int minuteOfDay = hour * 60 + local.minute();
    const QString S = formatWorkDuration(streak);
    const QString T = formatWorkDuration(today);

    // The order of the add() calls below is the priority, because evaluate() takes the first
    // candidate that is free. A streak of 125 minutes, with no dismissals, yields both water and
    // stretch; water wins, and stretch gets its turn while water is snoozed.
    QList<WellnessNudge> out;
    const auto add = [&out](Kind kind, const QString& icon, const QString& text, const QString& shortText) {
        out.append(WellnessNudge{QUuid::createUuid(), kind, icon, text, shortText});
    };

    // The calendar is consulted only once the streak is long enough.
    if (streak >= scaled(Kind::preMeeting, 2700)) {
        if (const auto meeting = nextMeeting(now)) {
            // Whole minutes, cut down but at least 1: 150 seconds ahead gives 2, and 30 seconds
            // gives 1 instead of 0.
            const qint64 m = std::max<qint64>(1, now.secsTo(meeting->start) / 60);
            add(Kind::preMeeting, QStringLiteral("drop.fill"),
                QStringLiteral("%1 in %2 min — refill your water before it starts.").arg(meeting->title).arg(m),
                QStringLiteral("%1 min to %2").arg(m).arg(meeting->title));
        }
    }
    if (streak >= scaled(Kind::realBreak, 10800))
        add(Kind::realBreak, QStringLiteral("figure.walk"),
            QStringLiteral("You've been working for %1 straight — take a proper 10-min break.").arg(S),
            QStringLiteral("%1 — take a break").arg(S));
    if (streak >= scaled(Kind::water, 7200))
        add(Kind::water, QStringLiteral("drop.fill"),
            QStringLiteral("%1 without a break — grab some water to stay sharp.").arg(S), QStringLiteral("Water break"));
    if (streak >= scaled(Kind::stretch, 3600))
        add(Kind::stretch, QStringLiteral("figure.cooldown"),
            QStringLiteral("%1 in — stand up and stretch for a minute.").arg(S), QStringLiteral("Stretch time"));
    const auto firstActive = tracker.firstActiveToday();
    // The window runs from 12:30 (750) to 14:29 (869). Work must have begun before noon and the
    // present streak must also reach back before noon, so a break taken since then rules this
    // reminder out.
    if (minuteOfDay >= 750 && minuteOfDay <= 869 && firstActive && firstActive->toLocalTime().time().hour() <= 11 &&
        tracker.activeSince() < dateAtHour(12, now) && streak >= scaled(Kind::meal, 1800))
        add(Kind::meal, QStringLiteral("fork.knife"), QStringLiteral("Working through lunch? Your brain needs fuel — go eat."),
            QStringLiteral("Lunch break?"));
    // The night wraps past midnight, from 23:00 to 3:59, hence the "or" between the two hour
    // tests.
    if ((hour == 23 || hour <= 3) && streak >= scaled(Kind::lateNight, 900))
        add(Kind::lateNight, QStringLiteral("moon.zzz.fill"),
            QStringLiteral("It's late — %1 of work today already. Wrap up and rest.").arg(T),
            QStringLiteral("It's late — rest up"));
    // Measured on the day's total, not the streak, so taking a break does not make it go away.
    if (today >= scaled(Kind::overload, 28800))
        add(Kind::overload, QStringLiteral("checkmark.seal.fill"),
            QStringLiteral("%1 of work today — great effort, time to log off soon.").arg(T),
            QStringLiteral("%1 today").arg(T));
    // True for two minutes out of every twenty: at minutes 20 and 21, 40 and 41, and so on. The
    // threshold keeps out minutes 0 and 1, which would pass the remainder test as well.
    if (streak >= scaled(Kind::eyes, 1200) && (qint64(streak / 60) % 20) <= 1)
        add(Kind::eyes, QStringLiteral("eye"), QStringLiteral("Rest your eyes: look 20 ft away for 20 seconds."),
            QStringLiteral("Rest your eyes"));
    if (const auto ended = tracker.lastBreakEnded(); ended && ended->msecsTo(now) < 300 * 1000)
        add(Kind::welcomeBack, QStringLiteral("sparkles"),
            QStringLiteral("Welcome back — fresh start. Pick one thing to finish."), QStringLiteral("Welcome back"));
    return out;
}

void WellnessNudgeEngine::setCurrent(const std::optional<WellnessNudge>& nudge)
{
    // Signals on each call without comparing, so callers check for a change first.
    m_current = nudge;
    emit currentChanged();
}

void WellnessNudgeEngine::evaluate(const QDateTime& now)
{
    if (!read(keys::wellnessNudges)) {
        if (m_current)
            setCurrent(std::nullopt);
        return;
    }
    const QDateTime activeSince = ActivityTracker::shared().activeSince();
    // A different start time means a new work streak, in which each kind may be announced again.
    if (m_streakStartForPeeks != activeSince) {
        m_streakStartForPeeks = activeSince;
        m_peekedThisStreak.clear();
    }
    const bool focus = FocusModeManager::shared().isEnabled();
    const auto snoozes = read(keys::wellnessSnoozes);
    const double nowSecs = secondsSince1970(now);
    std::optional<WellnessNudge> pick;
    for (const WellnessNudge& n : candidates(now)) {
        const auto it = snoozes.constFind(WellnessNudge::rawValue(n.kind));
        const bool held = it != snoozes.cend() && *it > nowSecs;
        // With Focus on, only a meeting's reminder gets through. A snooze that has run out stays
        // in the map but no longer holds.
        if (!held && (n.kind == Kind::preMeeting || !focus)) {
            pick = n;
            break;
        }
    }
    // The comparison leaves out the id, which is new for each candidate and would make every pass
    // look like a change. Texts that quote the streak do change as minutes pass, so the same kind
    // can be published again.
    if (pick == m_current)
        return;
    setCurrent(pick);
    if (pick)
        peek(*pick, now, focus);
}

void WellnessNudgeEngine::evaluateNow()
{
    evaluate(Scheduler::shared().wallNow());
}

void WellnessNudgeEngine::peek(const WellnessNudge& nudge, const QDateTime& now, bool focus)
{
    if (!read(keys::wellnessPeek))
        return;
    if (nudge.kind == Kind::eyes || nudge.kind == Kind::welcomeBack)
        return;
    if (m_peekedThisStreak.contains(nudge.kind))
        return;
    // A kind stopped by the gap is not marked as announced, so it can still be announced later in
    // the streak. A meeting's reminder skips the gap but restarts it: after one at 10:00, others
    // wait until 10:45.
    if (nudge.kind != Kind::preMeeting && double(m_lastPeek.msecsTo(now)) / 1000.0 < peekGap)
        return;
    m_lastPeek = now;
    m_peekedThisStreak.insert(nudge.kind);
    // With Focus on the peek counts as made but nothing shows, and the peek duration is
    // left alone: the next music or level peek keeps its own.
    if (focus)
        return;
    if (showPeek)
        showPeek(peekDuration, nudge.icon);
}

void WellnessNudgeEngine::snooze(Kind kind, double seconds)
{
    auto snoozes = read(keys::wellnessSnoozes);
    // Replaces any earlier end time for the kind, even a later one. Nothing is evaluated here;
    // callers do that afterwards.
    snoozes.insert(WellnessNudge::rawValue(kind), secondsSince1970(Scheduler::shared().wallNow()) + seconds);
    write(keys::wellnessSnoozes, snoozes);
}

void WellnessNudgeEngine::markDone()
{
    if (!m_current)
        return;
    const Kind kind = m_current->kind;
    const QString raw = WellnessNudge::rawValue(kind);
    auto streaks = read(keys::wellnessDismissStreak);
    streaks.insert(raw, 0);
    write(keys::wellnessDismissStreak, streaks);
    auto done = read(keys::wellnessDoneCount);
    done.insert(raw, done.value(raw, 0) + 1);
    write(keys::wellnessDoneCount, done);
    // The snooze must be stored before evaluateNow(), or the same kind could be picked again at
    // once.
    snooze(kind, holdAfterDone(kind));
    setCurrent(std::nullopt);
    evaluateNow();
}

void WellnessNudgeEngine::dismiss()
{
    if (!m_current)
        return;
    const Kind kind = m_current->kind;
    const QString raw = WellnessNudge::rawValue(kind);
    auto streaks = read(keys::wellnessDismissStreak);
    // Unlike markDone(), this raises the count that scaled() reads. After a fourth dismissal in a
    // row, stretch waits for its 30-minute snooze and for a streak of two hours.
    streaks.insert(raw, streaks.value(raw, 0) + 1);
    write(keys::wellnessDismissStreak, streaks);
    snooze(kind, 1800);
    setCurrent(std::nullopt);
    evaluateNow();
}

void WellnessNudgeEngine::resetHistory()
{
    // The record of announcements in this streak stays, so a kind already announced is not
    // announced again because of the reset.
    write(keys::wellnessDismissStreak, QMap<QString, qint64>());
    write(keys::wellnessDoneCount, QMap<QString, qint64>());
    write(keys::wellnessSnoozes, QMap<QString, double>());
    evaluateNow();
}

} // namespace tindral
