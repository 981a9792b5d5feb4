/*
 * Owns the list of timers, saves it and raises the alarms. An action finds its timer by id,
 * changes it in m_items and calls write, which saves the list and emits itemsChanged; actions that
 * can move the end then arm or cancel the timer's wait in m_waits. A wait that wakes at the end
 * leads to fire, which finishes a countdown, moves a pomodoro on or restarts a hydration interval,
 * and announces it. Time is read from the scheduler's wall clock, and endsAt is the truth that
 * waits are measured against. On construction, restore settles the timers that ended in the
 * meantime.
 */
#include "TimersStore.h"

#include "tools/timers/TimersSettings.h"
#include "shell/ShellServices.h"
#include "shell/SoundPlayer.h"
#include "shell/LabelText.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace {

QDateTime now()
{
    return Scheduler::shared().wallNow();
}

// The fraction of a minute is dropped: 1500 seconds give 25, 90 give 1.
QString minutes(double seconds)
{
    return QString::number(qint64(seconds / 60.0));
}

} // namespace

TimersStore::Announcer TimersStore::applicationAnnouncer()
{
    return {[](const QString& sound) { AudioPlayer::play(sound, QStringLiteral("wav")); },
            [](const QString& text, const QString& symbol, double seconds) {
                ShellServices::shared().showTaskPeek(text, symbol, seconds);
            }};
}

TimersStore::TimersStore(QObject* parent) : TimersStore(applicationAnnouncer(), parent) {}

TimersStore::TimersStore(Announcer announcer, QObject* parent)
    : QObject(parent), m_announcer(std::move(announcer)), m_items(read(keys::timerItems))
{
    // Matched by kind and not by id, so a saved pomodoro is kept as it is and no second one joins
    // it. What is added here is saved with the next write.
    for (const TimerItem& builtIn : TimerItem::builtIns()) {
        const bool present = std::any_of(m_items.begin(), m_items.end(),
                                         [&](const TimerItem& t) { return t.kind == builtIn.kind; });
        if (!present)
            m_items.append(builtIn);
    }
    restore();
}

TimersStore::~TimersStore()
{
    for (ScheduledWork& w : m_waits)
        w.cancel();
    m_restoreWrite.cancel();
}

// Arms no waits for the new list; rearmAll does that for running timers with an end. A wait left
// from the old list checks its timer when it wakes.
void TimersStore::setItems(const QList<TimerItem>& items)
{
    m_items = items;
    write();
}

// Saves before it announces. Directly connected slots run inside the emit and may change the list,
// so an index or reference into m_items taken before this call may no longer hold after it.
void TimersStore::write()
{
    ::tindral::write(keys::timerItems, m_items);
    emit itemsChanged();
}

int TimersStore::indexOf(const QString& id) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return -1;
}

std::optional<TimerItem> TimersStore::item(const QString& id) const
{
    const int i = indexOf(id);
    return i < 0 ? std::nullopt : std::optional(m_items[i]);
}

int TimersStore::runningCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [](const TimerItem& t) { return t.status == TimerStatus::running; }));
}

QList<TimerItem> TimersStore::liveItems(const QDateTime& at) const
{
    QList<TimerItem> recent;
    QList<TimerItem> running;
    for (const TimerItem& t : m_items) {
        // The window is open for 60 s after the end: at 59.999 s the timer is still live, at 60 s
        // it is not. A finished timer without finishedAt is left out.
        if (t.status == TimerStatus::finished && t.finishedAt && t.finishedAt->msecsTo(at) < 60'000)
            recent.append(t);
        else if (t.status == TimerStatus::running && t.kind != TimerKind::hydration)
            running.append(t);
    }
    // Soonest end first. Timers without an end compare as later than those with one, and the
    // stable sort keeps them in list order. Recently finished timers still come before all of
    // these.
    std::stable_sort(running.begin(), running.end(), [](const TimerItem& a, const TimerItem& b) {
        if (!a.endsAt)
            return false;
        if (!b.endsAt)
            return true;
        return *a.endsAt < *b.endsAt;
    });
    return recent + running;
}

QList<TimerItem> TimersStore::liveItems() const
{
    return liveItems(now());
}

TimerAccent TimersStore::nextCountdownAccent(const QList<TimerItem>& items)
{
    static const TimerAccent order[] = {TimerAccent::indigo, TimerAccent::pink, TimerAccent::amber,
                                        TimerAccent::mint,   TimerAccent::sky,  TimerAccent::orange};
    QList<TimerAccent> used;
    int countdowns = 0;
    for (const TimerItem& t : items) {
        if (t.kind == TimerKind::countdown) {
            used.append(t.accent);
            ++countdowns;
        }
    }
    for (TimerAccent a : order) {
        if (!used.contains(a))
            return a;
    }
    // Reached once countdowns use all six accents: a list with 6 of them gives indigo, one with 7
    // gives pink.
    return order[countdowns % 6];
}

void TimersStore::add(const QString& title, double seconds)
{
    // A length JSON cannot hold (NaN, infinity) would make the timer vanish at the next write.
    const double length = std::isfinite(seconds) ? std::max(seconds, 1.0) : 1.0;
    TimerItem t = TimerItem::make(TimerKind::countdown, title, nextCountdownAccent(m_items), length);
    m_items.append(t);
    write();
    start(t.id);
}

void TimersStore::start(const QString& id)
{
    const int i = indexOf(id);
    // A running timer is left alone, so a second start cannot move its times.
    if (i < 0 || m_items[i].status == TimerStatus::running)
        return;
    m_items[i].start(now());
    write();
    scheduleExpiry(id);
}

void TimersStore::pause(const QString& id)
{
    const int i = indexOf(id);
    if (i < 0 || m_items[i].status != TimerStatus::running)
        return;
    m_items[i].pause(now());
    write();
    cancelWait(id);
}

void TimersStore::toggle(const QString& id)
{
    const int i = indexOf(id);
    if (i < 0)
        return;
    if (m_items[i].status == TimerStatus::running)
        pause(id);
    else
        start(id);
}

void TimersStore::reset(const QString& id)
{
    const int i = indexOf(id);
    if (i < 0)
        return;
    m_items[i].reset();
    write();
    cancelWait(id);
}

void TimersStore::remove(const QString& id)
{
    const int i = indexOf(id);
    if (i < 0 || m_items[i].kind != TimerKind::countdown)
        return;
    cancelWait(id);
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [&](const TimerItem& t) { return t.id == id; }),
                  m_items.end());
    write();
}

void TimersStore::addTime(const QString& id, double seconds)
{
    const int i = indexOf(id);
    if (i < 0 || !std::isfinite(seconds))
        return;
    m_items[i].addTime(seconds, now());
    write();
    scheduleExpiry(id);
}

void TimersStore::skipPhase(const QString& id)
{
    const int i = indexOf(id);
    if (i < 0 || m_items[i].kind != TimerKind::pomodoro)
        return;
    // Read before the phase is entered, as that may change the status. A pomodoro that was not
    // running is paused again afterwards, and pause acts only if the new phase did start it.
    const bool wasRunning = m_items[i].status == TimerStatus::running;
    advancePhase(id, false);
    if (!wasRunning)
        pause(id);
}

void TimersStore::advancePhase(const QString& id, bool announceIt)
{
    int i = indexOf(id);
    if (i < 0)
        return;
    const TimerItem found = m_items[i];
    const PomodoroPhase next = found.nextPhase();
    m_items[i].enterPhase(next, now());
    write();
    scheduleExpiry(id);
    if (!announceIt)
        return;
    // Looked up again because slots of itemsChanged may have altered the list during write; if the
    // timer is gone, the earlier copy supplies the text. A long break of 900 s reads "Nice work ·
    // 15 min long break".
    i = indexOf(id);
    const TimerItem t = i >= 0 ? m_items[i] : found;
    const QString length = minutes(t.phaseLength());
    if (next == PomodoroPhase::focus) {
        announce(QStringLiteral("Glass"), QStringLiteral("Break's over · %1 min focus").arg(length),
                 QStringLiteral("brain.head.profile"));
    } else {
        announce(QStringLiteral("Glass"),
                 QStringLiteral("Nice work · %1 min %2break")
                     .arg(length, next == PomodoroPhase::longBreak ? QStringLiteral("long ") : QString()),
                 QStringLiteral("cup.and.saucer.fill"));
    }
}

void TimersStore::lap(const QString& id)
{
    const int i = indexOf(id);
    if (i < 0 || m_items[i].kind != TimerKind::stopwatch || m_items[i].status != TimerStatus::running)
        return;
    m_items[i].addLap(now());
    write();
}

void TimersStore::clearLaps(const QString& id)
{
    const int i = indexOf(id);
    if (i < 0)
        return;
    m_items[i].laps.clear();
    write();
}

void TimersStore::logGlass(const QString& id)
{
    const int i = indexOf(id);
    if (i < 0 || m_items[i].kind != TimerKind::hydration)
        return;
    const bool running = m_items[i].status == TimerStatus::running;
    m_items[i].logGlass(TimerItem::todayKey(), now());
    write();
    if (running)
        scheduleExpiry(id);
}

void TimersStore::setDuration(const QString& id, double seconds)
{
    const int i = indexOf(id);
    if (i < 0 || !std::isfinite(seconds))
        return;
    m_items[i].duration = seconds;
    write();
    // A running hydration reminder starts a full new interval from now: 1800 s set at 10:10 moves
    // the next reminder to 10:40. For other timers only the stored duration changes, and a wait
    // already armed stays as it is.
    if (m_items[i].kind == TimerKind::hydration && m_items[i].status == TimerStatus::running) {
        m_items[i].endsAt = now().addMSecs(qint64(std::llround(seconds * 1000.0)));
        write();
        scheduleExpiry(id);
    }
}

void TimersStore::cancelWait(const QString& id)
{
    auto it = m_waits.find(id);
    if (it == m_waits.end())
        return;
    it->cancel();
    m_waits.erase(it);
}

// Keeps at most one wait per timer by dropping the old one first, so it can be called after each
// change of endsAt. Without an end it only cancels. An end 2.5 hours away is reached in sleeps of
// 1, 1 and 0.5 hours.
void TimersStore::scheduleExpiry(const QString& id)
{
    cancelWait(id);
    const int i = indexOf(id);
    if (i < 0 || !m_items[i].endsAt)
        return;
    // Sleep toward the end, never past it and never more than an hour at a time; a wake
    // with time left arms the next stretch (the wall clock may have stepped, a suspend
    // stopped the timer).
    const double left = std::max(0.0, now().msecsTo(*m_items[i].endsAt) / 1000.0);
    const double sleep = std::min(left, longestSleep);
    m_waits.insert(id, Scheduler::shared().after(sleep, this, [this, id] {
        // This wait has run, so its entry goes before anything can arm a new one under the same
        // id. The timer is then looked up afresh, as it may have been paused, removed or extended
        // during the sleep.
        m_waits.remove(id);
        const int j = indexOf(id);
        if (j < 0 || m_items[j].status != TimerStatus::running || !m_items[j].endsAt)
            return;
        if (m_items[j].remaining(now()) > 0) {
            scheduleExpiry(id);
            return;
        }
        fire(id);
    }));
}

void TimersStore::rearmAll()
{
    const QList<TimerItem> snapshot = m_items;
    for (const TimerItem& t : snapshot) {
        if (t.status == TimerStatus::running && t.endsAt)
            scheduleExpiry(t.id);
    }
}

void TimersStore::fire(const QString& id)
{
    m_waits.remove(id);
    const int i = indexOf(id);
    if (i < 0 || m_items[i].status != TimerStatus::running)
        return;
    const QDateTime at = now();
    if (m_items[i].remaining(at) > 0) {
        scheduleExpiry(id);   // woke early: wait for the rest rather than lose the alarm
        return;
    }
    TimerItem& t = m_items[i];
    switch (t.kind) {
    case TimerKind::countdown: {
        t.status = TimerStatus::finished;
        t.endsAt.reset();
        t.finishedAt = at;
        // Copied because t refers into m_items, and a slot run by write may change the list before
        // the title is announced.
        const QString title = t.title;
        write();
        // The finished countdown leaves the live timers 60 s later: tell the observers then.
        Scheduler::shared().after(recentlyFinished, this, [this] { emit itemsChanged(); });
        announce(QStringLiteral("Glass"), QStringLiteral("Time's up · ") + labelText(title), QStringLiteral("timer"));
        break;
    }
    case TimerKind::pomodoro:
        advancePhase(id, true);
        break;
    case TimerKind::stopwatch:
        break;
    case TimerKind::hydration:
        // Counted from the moment of firing and not from the old end, so a late wake brings one
        // reminder and then a full interval.
        t.endsAt = at.addMSecs(qint64(std::llround(t.duration * 1000.0)));
        write();
        scheduleExpiry(id);
        announce(QStringLiteral("Tink"), QStringLiteral("Time for some water"), QStringLiteral("drop.fill"));
        break;
    }
}

// Settles ends that passed before the store was built, without sound or banner. A countdown
// becomes finished but gets no new finishedAt, so it earns no fresh 60 s among the live timers. A
// pomodoro moves on by advancePhaseIdle, however long ago its phase ended. Hydration starts a full
// interval from now. Ends still ahead are only armed.
void TimersStore::restore()
{
    const QDateTime at = now();
    bool changed = false;
    for (int i = 0; i < m_items.size(); ++i) {
        TimerItem& t = m_items[i];
        if (t.status != TimerStatus::running || !t.endsAt)
            continue;
        if (*t.endsAt > at) {
            scheduleExpiry(t.id);
            continue;
        }
        switch (t.kind) {
        case TimerKind::countdown:
            t.status = TimerStatus::finished;
            t.endsAt.reset();
            changed = true;
            break;
        case TimerKind::pomodoro:
            t.advancePhaseIdle();
            changed = true;
            break;
        case TimerKind::stopwatch:
            break;
        case TimerKind::hydration:
            t.endsAt = at.addMSecs(qint64(std::llround(t.duration * 1000.0)));
            changed = true;
            scheduleExpiry(t.id);
            break;
        }
    }
    // Put off until the constructor has returned, since no observer can be connected to
    // itemsChanged before that. The handle is kept so that the destructor can cancel the write.
    if (changed)
        m_restoreWrite = Scheduler::shared().after(0, this, [this] { write(); });
}

// Either callback may be left unset; the other still runs.
void TimersStore::announce(const QString& sound, const QString& text, const QString& symbol)
{
    if (m_announcer.playSound)
        m_announcer.playSound(sound);
    if (m_announcer.showBanner)
        m_announcer.showBanner(text, symbol, bannerSeconds);
}

} // namespace tindral
