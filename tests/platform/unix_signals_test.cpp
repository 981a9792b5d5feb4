#include "TestSupport.h"
#include "platform/SettingsStore.h"
#include "platform/UnixSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>

using namespace tindral;

namespace {
constexpr const char* kChildFile = "TINDRAL_SIGNALS_CHILD_FILE";

QVariantMap rates()
{
    QVariantMap out;
    for (int i = 0; i < 60000; ++i)
        out.insert(QStringLiteral("C%1").arg(i), 1.0 + i);
    return out;
}
} // namespace

// The program the test below starts: a settings change handed to the store, then a long job
// that holds the main thread and never lets the event loop turn.
TEST(UnixSignalsChild, ChangeThenLongJob)
{
    const QString path = qEnvironmentVariable(kChildFile);
    if (path.isEmpty())
        GTEST_SKIP() << "started by UnixSignals.ASigtermWhileBusyEndsTheProgramWithItsWritesDone";
    SettingsStore store(path);
    UnixSignals::quitOnTermination(QCoreApplication::instance());
    store.setObject("rates", rates());
    store.setObject("title", QStringLiteral("typed before the long job"));
    std::printf("ready\n");
    std::fflush(stdout);
    std::promise<void> never;
    never.get_future().wait_for(std::chrono::seconds(60));
    std::printf("the long job ended\n");
}

// A SIGTERM while the main thread is held by a long job and a settings write is pending ends
// the program, and the file holds the change.
TEST(UnixSignals, ASigtermWhileBusyEndsTheProgramWithItsWritesDone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildFile, path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=UnixSignalsChild.ChangeThenLongJob"});
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (!out.contains("ready\n") && child.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
        child.waitForReadyRead(1000);
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("ready\n")) << out.toStdString();
    QElapsedTimer ending;
    ending.start();
    ::kill(pid_t(child.processId()), SIGTERM);
    const bool ended = child.waitForFinished(30000);
    const qint64 ms = ending.elapsed();
    out += child.readAllStandardOutput();
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still running 30 s after SIGTERM";
    std::printf("ended %lld ms after SIGTERM\n", static_cast<long long>(ms));
    EXPECT_FALSE(out.contains("the long job ended")) << out.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);   // ended by the signal
    SettingsStore reopened(path);
    EXPECT_EQ(reopened.storedObject("title"), QVariant(QStringLiteral("typed before the long job")));
    EXPECT_EQ(reopened.storedObject("rates").toMap().size(), 60000);
}
