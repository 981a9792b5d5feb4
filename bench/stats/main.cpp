// What the statistics page costs the machine:
//   tindral-stats-bench sampler [seconds] [period]  the sampler watched, at its 2 s tick (or a
//                                                   forced period): processor time of this
//                                                   process as a share of one core
//   tindral-stats-bench energy [seconds]            the energy poll through the helper: this
//                                                   process and the helper, in processor seconds
//   tindral-stats-bench idle [seconds]              nothing watched: sampler ticks and power
//                                                   samples over the span
// run.sh runs the three and `top -b -d 2` beside the energy poll.
#include "hud/XPCHelperClient.h"
#include "platform/Scheduler.h"
#include "tools/stats/EnergyUsageMonitor.h"
#include "tools/stats/PowerHistory.h"
#include "tools/stats/SystemStatsMonitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// User plus system time of another process, in seconds.
double otherProcessSeconds(uint pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!pid || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = f.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("sampler");
    const int seconds = argc > 2 ? std::max(2, atoi(argv[2])) : 60;
    const double period = argc > 3 ? std::max(0.5, atof(argv[3])) : tindral::SystemStatsMonitor::interval;
    using namespace tindral;

    if (mode == QLatin1String("sampler")) {
        SystemStatsMonitor monitor;
        monitor.setInterval(period);
        monitor.start();
        const double before = processSeconds();
        QTimer::singleShot(seconds * 1000, [&] {
            const double used = processSeconds() - before;
            std::printf("sampler at %.1f s for %d s: %d ticks, %.4f s of processor, %.3f %% of one core\n", period, seconds,
                        monitor.ticks(), used, used / seconds * 100);
            app.quit();
        });
        return app.exec();
    }
    if (mode == QLatin1String("energy")) {
        XPCHelperClient client;
        EnergyUsageMonitor monitor([&](qint64 limit, std::function<void(std::optional<QByteArray>)> reply) {
            client.topEnergyConsumers(limit, std::move(reply));
        });
        monitor.start();
        int replies = 0;
        QObject::connect(&monitor, &EnergyUsageMonitor::stateChanged, [&] { ++replies; });
        const double before = processSeconds();
        double helperBefore = -1;
        uint helperPid = 0;
        QTimer::singleShot(3000, [&] {
            const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(XPCHelperClient::serviceName);
            helperPid = pid.isValid() ? pid.value() : 0;
            helperBefore = otherProcessSeconds(helperPid);
        });
        QTimer::singleShot(seconds * 1000, [&] {
            const double used = processSeconds() - before;
            const double helper = otherProcessSeconds(helperPid) - helperBefore;
            std::printf("energy poll for %d s: available %s, %.4f s here + %.4f s in the helper = %.4f s of processor\n",
                        seconds, monitor.available() ? "yes" : "no", used, helper, used + helper);
            app.quit();
        });
        return app.exec();
    }
    // idle: nothing watches the sampler; the power history runs its minute timer.
    SystemStatsMonitor monitor;
    int readings = 0;
    QTemporaryDir dir;
    PowerHistory history(dir.filePath(QStringLiteral("history.json")), [&] {
        ++readings;
        return std::optional<double>();
    });
    history.start();
    readings = 0;
    QTimer::singleShot(seconds * 1000, [&] {
        std::printf("no view for %d s: %d sampler ticks, %d power samples\n", seconds, monitor.ticks(), readings);
        app.quit();
    });
    return app.exec();
}
