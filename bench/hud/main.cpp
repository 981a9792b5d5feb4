// Counts the wake-ups of the power monitor and the full-screen window watcher at rest: it
// builds both (UPower on the system bus, the X server's windows), lets them settle, then
// counts for a while the timer events, socket notices and voluntary context switches of
// the main thread while nothing changes.
//   tindral-hud-idle-bench [seconds]
#include "hud/BatteryActivityManager.h"
#include "hud/FullscreenMediaWatcher.h"
#include "platform/PowerMonitor.h"
#include "platform/FullscreenWindows.h"

#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>

namespace {

struct Counter : QObject {
    int timers = 0;
    int sockets = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Timer)
            ++timers;
        else if (e->type() == QEvent::SockAct)
            ++sockets;
        return QObject::eventFilter(o, e);
    }
};

long voluntarySwitches()
{
    QFile f(QStringLiteral("/proc/thread-self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(24).trimmed().toLong();
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    tindral::BatteryActivityManager battery;
    battery.setPreviousBatteryInfo(battery.readBatteryInfo());
    tindral::FullscreenMediaWatcher watcher;
    std::printf("power: %s; full-screen windows: %d\n",
                battery.hasBattery() ? "a battery" : "no battery",
                int(tindral::FullscreenWindows::shared().windows().size()));

    Counter counter;
    long before = 0;
    // Settle for 2 s, then count; the two timers here are the bench's own and not counted.
    QTimer::singleShot(2000, [&] {
        app.installEventFilter(&counter);
        before = voluntarySwitches();
        QTimer::singleShot(seconds * 1000, [&] {
            app.removeEventFilter(&counter);
            const long after = voluntarySwitches();
            std::printf("at rest for %d s: %d timer events, %d socket notices, %ld wake-ups of the main thread\n",
                        seconds, counter.timers - 1, counter.sockets, after - before - 1);
            app.quit();
        });
    });
    return app.exec();
}
