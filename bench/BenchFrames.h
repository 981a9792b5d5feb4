#pragma once

// What the benchmarks of windows share: processor clocks and waiting on a drawn frame.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <ctime>
#include <functional>

namespace tindral::bench {

// Processor time of the calling thread, in milliseconds.
inline double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Processor time of the whole process, in milliseconds.
inline double processMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Runs the loop until the window has drawn a frame after this call; false after 5 s.
inline bool waitForFrame(QQuickWindow* window)
{
    bool drawn = false;
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { drawn = true; });
    QElapsedTimer t;
    t.start();
    while (!drawn && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QObject::disconnect(c);
    return drawn;
}

// Runs the loop until `done` holds or `ms` have passed; what `done` says then.
inline bool waitFor(const std::function<bool()>& done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace tindral::bench
