// The ambient sounds' cost: all eight voices at full level on the session's PulseAudio
// server (the benchmarks' private one, through PULSE_SERVER) for a while, the processor share
// of one core they take and the server's underruns; then "Stop all", whether the stream is
// corked a second later, and the share at rest before and after.
//   tindral-sounds-bench [seconds]

#include "platform/AmbientAudioStream.h"
#include "platform/SettingsStore.h"
#include "tools/sounds/SoundStore.h"
#include "tools/sounds/SoundsPageModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace tindral;

namespace {

// Processor seconds of the whole process (every thread).
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for `ms` milliseconds, sleeping while there is nothing to do.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Percent of one core the process used while the event loop ran for `seconds`.
double share(double seconds)
{
    QElapsedTimer wall;
    wall.start();
    const double c0 = cpuSeconds();
    runFor(int(seconds * 1000));
    return 100 * (cpuSeconds() - c0) / (wall.nsecsElapsed() / 1e9);
}

bool corked()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    pactl.waitForFinished(10000);
    const QString out = QString::fromUtf8(pactl.readAllStandardOutput());
    return out.contains(QStringLiteral("Ambient sounds")) && out.contains(QStringLiteral("Corked: yes"));
}

class NoClicks : public KeyClickPlayer {
public:
    int count() const override { return 0; }
    void play(int, double) override {}
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 60;
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    SettingsStore::setShared(&settings);

    PulseAmbientAudioStream stream;
    SoundStore store(&stream, std::make_unique<NoClicks>());
    const double rest = share(5);

    store.setMaster(1);
    for (AmbientSound sound : kAmbientSounds)
        store.setLevel(sound, 1);
    if (store.engineError()) {
        std::fprintf(stderr, "no sound server: %s\n", qPrintable(stream.errorString()));
        return 1;
    }
    runFor(1000);   // the stream fills its buffer
    const unsigned underflowsBefore = stream.underflows();
    const double playing = share(seconds);
    const unsigned underruns = stream.underflows() - underflowsBefore;

    stopAllSounds(store);
    runFor(1000);
    const bool pausedAfterASecond = corked();
    const double after = share(5);

    std::printf("cpu (eight voices at full level): %.2f %% of one core over %.0f s, %u underruns\n", playing, seconds,
                underruns);
    std::printf("corked 1 s after stop all: %s\n", pausedAfterASecond ? "yes" : "no");
    std::printf("cpu at rest: %.3f %% before, %.3f %% after stop all\n", rest, after);
    store.shutdownEngine();
    return 0;
}
