#pragma once

#include "SharedInstance.h"

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <memory>

namespace tindral {

// A piece of scheduled work. Copies share the same work; cancel() from any copy
// stops it from running (or from repeating). A default-constructed handle is inert.
class ScheduledWork {
public:
    ScheduledWork() = default;
    void cancel();
    bool isActive() const;   // scheduled and neither cancelled nor (for one-shot work) run
    explicit operator bool() const { return isActive(); }

    struct State {
        bool cancelled = false;
        bool finished = false;
    };
    explicit ScheduledWork(std::shared_ptr<State> s) : m_state(std::move(s)) {}
    const std::shared_ptr<State>& state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

// Clocks. The continuous clock is monotonic, in seconds from an arbitrary origin,
// and keeps counting while the machine sleeps where the platform allows it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double continuousNow() const = 0;
    virtual QDateTime wallNow() const = 0;
};

// Main-thread scheduler. All work runs on the thread that owns the scheduler
// (the main thread in the application). Times are in seconds.
class Scheduler : public Clock, public SharedInstance<Scheduler> {
public:
    using Work = std::function<void()>;

    // Runs `work` once, `delay` seconds from now (never earlier).
    virtual ScheduledWork after(double delay, Work work) = 0;
    // Runs `work` every `interval` seconds. `tolerance` lets the system delay a tick
    // by up to that many seconds to save power; a tick never runs early.
    virtual ScheduledWork every(double interval, double tolerance, Work work) = 0;

    // The same, tied to `context`: nothing runs once `context` is destroyed.
    ScheduledWork after(double delay, const QObject* context, Work work);
    ScheduledWork every(double interval, double tolerance, const QObject* context, Work work);

    // Runs `work` on the next turn of the loop.
    ScheduledWork soon(Work work) { return after(0, std::move(work)); }

    // Runs `work` on a worker thread, then `done` on the scheduler's thread. `work` must not
    // touch main-thread state; it hands its result over through what both capture.
    // VirtualScheduler runs `work` at once and `done` as zero-delay work.
    // The workers are the scheduler's own, not Qt's shared pool: the toolkit hands that pool
    // the parts of work the main thread waits for (a picture scaled smoothly as it is drawn),
    // which would otherwise queue behind a long read of the user's data.
    virtual void background(Work work, Work done);
    // Runs `work` on one of those workers, whatever scheduler is installed (for work that is
    // always threaded and tells its own end).
    static void startOnWorker(Work work);
    // Waits until the work handed to the workers so far has run (tests, before their stores go).
    static void waitForBackgroundWork();

    // The scheduler every store and view model uses (shared()) is the real one made here.
    // Tests install a VirtualScheduler.
    static Scheduler* createShared();
};

// The real scheduler: Qt timers on the owning thread's event loop, QElapsedTimer for
// the continuous clock and the system wall clock.
class QtScheduler : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    double continuousNow() const override;
    QDateTime wallNow() const override;
    ScheduledWork after(double delay, Work work) override;
    ScheduledWork every(double interval, double tolerance, Work work) override;
    using Scheduler::after;
    using Scheduler::every;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tindral
