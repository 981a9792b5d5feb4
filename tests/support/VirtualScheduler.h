#pragma once

#include "platform/Scheduler.h"

#include <QTimeZone>

#include <map>

namespace tindral {

// A scheduler on virtual time for tests. Nothing runs until advance() moves the clock;
// due work runs in order of due time (ties in the order they were scheduled), with
// the clock set to each item's due time while it runs. Repeating work runs at its
// exact interval: the tolerance never makes it early (or late).
class VirtualScheduler : public Scheduler {
public:
    explicit VirtualScheduler(QDateTime wallOrigin = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));

    double continuousNow() const override { return m_now; }
    QDateTime wallNow() const override;
    ScheduledWork after(double delay, Work work) override;
    ScheduledWork every(double interval, double tolerance, Work work) override;
    using Scheduler::after;
    using Scheduler::every;
    // Work "in the background" runs at once on the calling thread; `done` waits for the
    // next runPending()/advance().
    void background(Work work, Work done) override;

    // Moves time forward by `seconds`, running everything that falls due on the way.
    void advance(double seconds);
    // Runs what is due now (zero-delay work) without moving the clock.
    void runPending() { advance(0); }
    // Sets the wall clock (the continuous clock is unaffected).
    void setWallNow(const QDateTime& now);
    // Number of scheduled items that are still waiting to run.
    int pendingCount() const;

    // Installs itself as Scheduler::shared() for its lifetime.
    class Installed;

private:
    struct Item {
        std::shared_ptr<ScheduledWork::State> state;
        Work work;
        double interval = 0;   // > 0 for repeating work
    };
    double m_now = 1000.0;
    double m_wallOffset = 0;   // wall = origin + (now - start) + offset
    double m_start = 1000.0;
    QDateTime m_wallOrigin;
    quint64 m_seq = 0;
    std::multimap<std::pair<double, quint64>, Item> m_queue;
};

class VirtualScheduler::Installed : public VirtualScheduler {
public:
    using VirtualScheduler::VirtualScheduler;
    Installed() { Scheduler::setShared(this); }
    ~Installed() override { Scheduler::setShared(nullptr); }
};

} // namespace tindral
