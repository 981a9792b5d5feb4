#include "Scheduler.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <cmath>
#include <ctime>

namespace tindral {

void ScheduledWork::cancel()
{
    if (m_state)
        m_state->cancelled = true;
}

bool ScheduledWork::isActive() const
{
    return m_state && !m_state->cancelled && !m_state->finished;
}

namespace {

QThreadPool& backgroundPool()
{
    static QThreadPool pool;
    return pool;
}

} // namespace

void Scheduler::startOnWorker(Work work)
{
    backgroundPool().start(std::move(work));
}

void Scheduler::waitForBackgroundWork()
{
    backgroundPool().waitForDone();
}

void Scheduler::background(Work work, Work done)
{
    QObject* home = QCoreApplication::instance();
    backgroundPool().start([work = std::move(work), done = std::move(done), home]() mutable {
        if (work)
            work();
        if (done && home)
            QMetaObject::invokeMethod(home, std::move(done), Qt::QueuedConnection);
    });
}

ScheduledWork Scheduler::after(double delay, const QObject* context, Work work)
{
    QPointer<const QObject> guard(context);
    return after(delay, [guard, work = std::move(work)] {
        if (guard)
            work();
    });
}

ScheduledWork Scheduler::every(double interval, double tolerance, const QObject* context, Work work)
{
    QPointer<const QObject> guard(context);
    auto holder = std::make_shared<ScheduledWork>();
    *holder = every(interval, tolerance, [guard, holder, work = std::move(work)] {
        if (guard)
            work();
        else
            holder->cancel();
    });
    return *holder;
}

Scheduler* Scheduler::createShared()
{
    static QtScheduler real;
    return &real;
}

// ---- QtScheduler ----

struct QtScheduler::Impl {
    QElapsedTimer elapsed;
    double origin = 0;
};

static double bootSeconds()
{
    // CLOCK_BOOTTIME keeps counting through suspend, like a continuous clock should.
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    return -1;
}

QtScheduler::QtScheduler() : d(std::make_unique<Impl>())
{
    d->elapsed.start();
}

QtScheduler::~QtScheduler() = default;

double QtScheduler::continuousNow() const
{
    const double boot = bootSeconds();
    if (boot >= 0)
        return boot;
    return double(d->elapsed.nsecsElapsed()) / 1e9;
}

QDateTime QtScheduler::wallNow() const
{
    return QDateTime::currentDateTimeUtc();
}

namespace {

// Arms a single-shot timer that fires at `due` on the continuous clock. Coarse timers
// may fire up to 5 % early; they are armed for the interval over 0.95 so that they do not,
// which saves the second wake-up a precise wait for the remainder would cost. Should one
// fire early all the same, the remainder is waited out precisely, so a tolerance only ever
// delays work.
void armAt(const QtScheduler* clock, double due, Qt::TimerType type, std::function<void()> fire)
{
    const double remaining = std::max(0.0, due - clock->continuousNow());
    const double wait = type == Qt::CoarseTimer ? remaining / 0.95 : remaining;
    const int ms = int(std::ceil(wait * 1000.0));
    QObject* receiver = QCoreApplication::instance();
    auto cb = [clock, due, fire = std::move(fire)]() mutable {
        if (clock->continuousNow() + 1e-6 < due) {
            armAt(clock, due, Qt::PreciseTimer, std::move(fire));
            return;
        }
        fire();
    };
    if (receiver)
        QTimer::singleShot(ms, type, receiver, std::move(cb));
    else
        QTimer::singleShot(ms, type, std::move(cb));
}

} // namespace

ScheduledWork QtScheduler::after(double delay, Work work)
{
    auto state = std::make_shared<ScheduledWork::State>();
    const double due = continuousNow() + std::max(0.0, delay);
    armAt(this, due, Qt::PreciseTimer, [state, work = std::move(work)] {
        if (state->cancelled || state->finished)
            return;
        state->finished = true;
        work();
    });
    return ScheduledWork(state);
}

ScheduledWork QtScheduler::every(double interval, double tolerance, Work work)
{
    auto state = std::make_shared<ScheduledWork::State>();
    interval = std::max(0.001, interval);
    const Qt::TimerType type = tolerance > 0 ? Qt::CoarseTimer : Qt::PreciseTimer;
    // One timer serves every tick: it is armed again after each run (the next tick is due an
    // interval after the work ends) and deleted at the first tick after the work is cancelled,
    // so a tick makes no objects of its own. Like the single-shot timers of after(), it lives
    // on the application's thread and belongs to that thread's event dispatcher.
    QObject* home = QCoreApplication::instance();
    const bool elsewhere = home && home->thread() != QThread::currentThread();
    auto* timer = new QTimer(elsewhere ? nullptr : QAbstractEventDispatcher::instance());
    timer->setSingleShot(true);
    if (elsewhere)
        timer->moveToThread(home->thread());
    auto due = std::make_shared<double>(continuousNow() + interval);
    // Coarse timers may fire up to 5 % early; they are armed for the wait over 0.95 so that
    // they do not. Should one fire early all the same, the remainder is waited out precisely,
    // so a tolerance only ever delays work.
    auto arm = [this, timer, due](Qt::TimerType t) {
        const double remaining = std::max(0.0, *due - continuousNow());
        const double wait = t == Qt::CoarseTimer ? remaining / 0.95 : remaining;
        timer->setTimerType(t);
        timer->start(int(std::ceil(wait * 1000.0)));
    };
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, state, due, arm, type, interval, work = std::move(work)] {
        if (state->cancelled) {
            timer->deleteLater();
            return;
        }
        if (continuousNow() + 1e-6 < *due) {
            arm(Qt::PreciseTimer);
            return;
        }
        work();
        if (state->cancelled) {
            timer->deleteLater();
            return;
        }
        *due = continuousNow() + interval;
        arm(type);
    });
    if (elsewhere)
        QMetaObject::invokeMethod(timer, [arm, type] { arm(type); }, Qt::QueuedConnection);
    else
        arm(type);
    return ScheduledWork(state);
}

} // namespace tindral
