#pragma once

#include "tools/timers/TimerItem.h"
#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <functional>

namespace tindral {

// The timers list, its operations by timer id and the waits for their ends. Every change is
// written to "timerItems" at once. Timers are not polled: each running timer with an end has
// one wait on the shared scheduler; when it ends the timer is settled by kind and announced
// (a sound and a banner in the closed notch). Main thread only.
class TimersStore : public QObject, public SharedInstance<TimersStore> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(int runningCount READ runningCount NOTIFY itemsChanged)
public:
    // What an announcement does: a named sound ("Glass", "Tink") and a banner (text, symbol,
    // seconds). The application's plays a bundled sound and shows the focus banner.
    struct Announcer {
        std::function<void(const QString& sound)> playSound;
        std::function<void(const QString& text, const QString& symbol, double seconds)> showBanner;
    };
    static Announcer applicationAnnouncer();

    // Loads "timerItems", adds missing built-ins (not written until the next change), then
    // restores the running timers of the last run. What the restore changed is written on
    // the next turn of the loop, not while the store is being made: a settings observer that
    // reaches for the shared store would otherwise re-enter its making and hang the launch.
    explicit TimersStore(QObject* parent = nullptr);
    TimersStore(Announcer announcer, QObject* parent = nullptr);
    ~TimersStore() override;

    static constexpr double bannerSeconds = 6.0;
    static constexpr double recentlyFinished = 60.0;
    // A wait sleeps at most this long, then looks at the clock again: Qt's timers do not
    // count a suspend and the wall clock may step.
    static constexpr double longestSleep = 3600.0;

    const QList<TimerItem>& items() const { return m_items; }
    void setItems(const QList<TimerItem>& items);
    int count() const { return int(m_items.size()); }
    std::optional<TimerItem> item(const QString& id) const;
    int runningCount() const;

    // Timers for the closed notch at `now`: finished less than 60 s before now (list
    // order), then running timers other than hydration by end time, a running timer
    // without an end (a stopwatch) last; equal ends keep list order.
    QList<TimerItem> liveItems(const QDateTime& now) const;
    QList<TimerItem> liveItems() const;

    Q_INVOKABLE void add(const QString& title, double seconds);
    Q_INVOKABLE void start(const QString& id);
    Q_INVOKABLE void pause(const QString& id);
    Q_INVOKABLE void toggle(const QString& id);
    Q_INVOKABLE void reset(const QString& id);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void addTime(const QString& id, double seconds);
    Q_INVOKABLE void skipPhase(const QString& id);
    void advancePhase(const QString& id, bool announce);
    Q_INVOKABLE void lap(const QString& id);
    Q_INVOKABLE void clearLaps(const QString& id);
    Q_INVOKABLE void logGlass(const QString& id);
    Q_INVOKABLE void setDuration(const QString& id, double seconds);

    // Arms (again) the wait of one timer, or of every running one: after a resume from
    // suspend or a step of the wall clock.
    void scheduleExpiry(const QString& id);
    void rearmAll();
    // What a wait calls when it wakes.
    void fire(const QString& id);
    bool hasWait(const QString& id) const { return m_waits.contains(id); }
    int waitCount() const { return int(m_waits.size()); }

    // The accent of a new countdown: the first of indigo, pink, amber, mint, sky, orange no
    // countdown uses, else by the number of countdowns.
    static TimerAccent nextCountdownAccent(const QList<TimerItem>& items);

signals:
    void itemsChanged();

private:
    int indexOf(const QString& id) const;
    void write();
    void restore();
    void cancelWait(const QString& id);
    void announce(const QString& sound, const QString& text, const QString& symbol);

    Announcer m_announcer;
    QList<TimerItem> m_items;
    QHash<QString, ScheduledWork> m_waits;
    ScheduledWork m_restoreWrite;
};

} // namespace tindral
