#pragma once

// What the benchmark programs share: the process's resident memory and running the event
// loop for a while.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

namespace tindral::bench {

// Resident memory of this process in KiB (VmRSS), 0 when it cannot be read.
inline long rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Runs the event loop for `ms` milliseconds.
inline void pumpEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace tindral::bench
