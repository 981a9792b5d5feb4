/*
 * Reports how long an event loop stays busy between waking and waiting again, on the same clock
 * and stream as the other trace marks. It watches the loop of the calling thread, and its two
 * handlers share the start time of the stretch, negative while none is under way.
 */
#include "BenchTrace.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QThread>
#include <memory>

namespace tindral::trace {

namespace {

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

void watchEventLoop(double minimumMs)
{
    if (!enabled())
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (!dispatcher)
        return;
    // Woken: the stretch starts (unless one is under way); about to wait: it ends.
    auto start = std::make_shared<double>(-1);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [start] {
        if (*start < 0)
            *start = monotonicSeconds();
    }, Qt::DirectConnection);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [start, minimumMs] {
        if (*start < 0)
            return;
        const double length = monotonicSeconds() - *start;
        // With a minimum of 16, a stretch of 0.02 s counts as 20 ms and is printed.
        if (length * 1000 >= minimumMs)
            std::fprintf(stderr, "trace busy %.9f %.6f\n", *start, length);
        *start = -1;
    }, Qt::DirectConnection);
}

} // namespace tindral::trace
