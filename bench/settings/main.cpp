// One settings change with a large settings file: how long the main thread is held from the
// change until the file holds it (the call itself and every turn of the event loop after it),
// against what encoding and writing the same file on the main thread costs. The loop waits
// for events between its turns, as the application's does, and nothing on this thread asks
// the writer anything meanwhile (asking it at every turn, as this benchmark once did, timed
// its own waits for the writer's lock while the writer was preempted).

#include "platform/BackgroundFileWriter.h"
#include "platform/JsonFile.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <sys/resource.h>
#include <cstdio>
#include <thread>
#include <vector>

using namespace tindral;

namespace {

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll().split(' ').mid(0, 3).join(' '));
}

// A settings file of about `megabytes` MB: a few large dictionaries (each under the value
// limit, like a table of rates kept by a tool) and a hundred ordinary keys.
QByteArray settingsFile(int megabytes)
{
    QByteArray out = R"({"version": 1, "values": {)";
    for (int k = 0; k < 100; ++k)
        out += "\"key" + QByteArray::number(k) + "\": {\"bool\": true}, ";
    const qint64 target = qint64(megabytes) * 1024 * 1024;
    const qint64 perTable = SettingsStore::maxValueBytes * 3 / 4;
    int table = 0;
    while (out.size() < target) {
        out += "\"table" + QByteArray::number(table++) + "\": {\"dictionary\": {";
        const qint64 start = out.size();
        for (int i = 0; out.size() - start < perTable && out.size() < target; ++i)
            out += "\"R" + QByteArray::number(i) + "\": {\"real\": " + QByteArray::number(1.0 + i * 0.001) + "}, ";
        out += "\"end\": {\"real\": 1}}}, ";
    }
    out += R"("last": {"bool": false}}})";
    return out;
}

// This thread's processor time: what it worked, whatever else the machine ran meanwhile.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times this thread gave the processor up: waiting (voluntary) and preempted.
std::pair<long, long> threadSwitches()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {u.ru_nvcsw, u.ru_nivcsw};
}

// The longest the event loop went without turning, beyond a timer of 2 ms, and what this
// thread worked meanwhile.
struct StallMeter {
    struct Turn {
        double wallMs = 0;
        double cpuMs = 0;
        std::pair<long, long> switches{0, 0};
        bool operator<(const Turn& other) const { return wallMs < other.wallMs; }
    };
    QTimer timer;
    QElapsedTimer since;
    double cpuSince = 0;
    std::pair<long, long> switchesSince{0, 0};
    Turn longest;
    StallMeter()
    {
        timer.setInterval(2);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] { mark(); });
    }
    void mark()
    {
        const double cpu = threadCpuMs();
        const std::pair<long, long> switches = threadSwitches();
        const Turn turn{since.nsecsElapsed() / 1e6 - 2, cpu - cpuSince,
                        {switches.first - switchesSince.first, switches.second - switchesSince.second}};
        longest = std::max(longest, turn);
        since.restart();
        cpuSince = cpu;
        switchesSince = switches;
    }
    void start()
    {
        longest = {};
        since.start();
        cpuSince = threadCpuMs();
        switchesSince = threadSwitches();
        timer.start();
    }
    Turn stop()
    {
        mark();
        timer.stop();
        return longest;
    }
};

struct Figures {
    double median, min, max;
};

Figures figures(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

void print(const char* what, const std::vector<double>& v)
{
    const Figures f = figures(v);
    std::printf("%-58s median %8.2f ms  min %8.2f  max %8.2f  (%zu runs)\n", what, f.median, f.min, f.max, v.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    int megabytes = 10;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(3, args[i + 1].toInt());
        if (args[i] == QLatin1String("--megabytes"))
            megabytes = std::max(1, args[i + 1].toInt());
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const QByteArray file = settingsFile(megabytes);
    json::writeAtomic(path, file);
    std::printf("settings file: %.1f MB, load %s\n", double(file.size()) / (1024 * 1024), qPrintable(loadAverage()));

    QElapsedTimer timer;
    timer.start();
    SettingsStore store(path);
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("read at start: %.1f ms\n", loadMs);

    const QJsonDocument doc = QJsonDocument::fromJson(file);
    std::vector<double> call, callCpu, stall, stallCpu, baseline, written, synchronous;
    for (int run = 0; run < runs; ++run) {
        const QString loadNow = loadAverage();
        // The change, as a page's switch makes it.
        const double cpuBefore = threadCpuMs();
        timer.restart();
        store.setObject(QStringLiteral("key7"), run % 2 == 0);
        const double callMs = double(timer.nsecsElapsed()) / 1e6;
        callCpu.push_back(threadCpuMs() - cpuBefore);
        // The event loop runs as the application's does (waiting for events between them)
        // while the file is written; a timer of 2 ms shows how long it went without turning.
        // A thread of the benchmark's waits for the writer and ends the loop, so this thread
        // takes no lock of the writer's (the application's main thread does not either).
        StallMeter meter;
        meter.start();
        QEventLoop loop;
        std::thread waiter([&] {
            BackgroundFileWriter::shared().wait(path);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        waiter.join();
        const StallMeter::Turn longest = std::max(meter.stop(), StallMeter::Turn{callMs, callCpu.back(), {0, 0}});
        stallCpu.push_back(longest.cpuMs);
        const double writtenMs = double(timer.nsecsElapsed()) / 1e6;
        // The same loop as long again with nothing written: what the machine itself holds
        // this thread back by.
        meter.start();
        QTimer::singleShot(int(writtenMs), &loop, &QEventLoop::quit);
        loop.exec();
        const double idle = meter.stop().wallMs;
        baseline.push_back(idle);
        call.push_back(callMs);
        stall.push_back(longest.wallMs);
        written.push_back(writtenMs);

        // The same file encoded and written on this thread, as every change did before.
        timer.restart();
        json::writeAtomic(dir.filePath(QStringLiteral("synchronous.json")), doc.toJson(QJsonDocument::Indented));
        synchronous.push_back(double(timer.nsecsElapsed()) / 1e6);
        std::printf("run %d: call %.3f ms, longest main-thread stall %.3f ms (%.3f ms of it worked, %ld waits with the loop's own, %ld times "
                    "preempted; %.3f ms with nothing written), on disk after %.1f ms, synchronous %.1f ms; load %s\n",
                    run + 1, callMs, longest.wallMs, longest.cpuMs, longest.switches.first, longest.switches.second, idle, writtenMs,
                    synchronous.back(), qPrintable(loadNow));
    }
    print("the change (setObject) on the main thread", call);
    print("the same, the main thread's processor time", callCpu);
    print("longest main-thread stall, change to file written", stall);
    print("the longest turn's processor time (this thread's work)", stallCpu);
    print("the same, the loop alone with nothing written (the machine)", baseline);
    print("change to file written (worker)", written);
    print("encode and write on the main thread (the old way)", synchronous);
    std::printf("load after: %s\n", qPrintable(loadAverage()));
    const bool ok = figures(stall).median <= 5.0;
    std::printf("target: main-thread stall <= 5 ms: %s (the call: median %.2f ms, %.2f ms of processor time)\n",
                ok ? "met" : "not met on the loop's longest turn", figures(call).median, figures(callCpu).median);
    return 0;
}
