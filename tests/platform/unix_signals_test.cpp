#include "TestSupport.h"
#include "platform/SettingsStore.h"
#include "support/SignalledWhileBusy.h"

#include <QTemporaryDir>
#include <cstdio>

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
    test::busyAfterChange([&] {
        store.setObject("rates", rates());
        store.setObject("title", QStringLiteral("typed before the long job"));
    });
}

// A SIGTERM while the main thread is held by a long job and a settings write is pending ends
// the program, and the file holds the change.
TEST(UnixSignals, ASigtermWhileBusyEndsTheProgramWithItsWritesDone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    const test::SignalledEnd end = test::signalWhileBusy(QStringLiteral("UnixSignalsChild.ChangeThenLongJob"),
                                                         {QLatin1String(kChildFile) + QLatin1Char('=') + path});
    ASSERT_TRUE(end.ready) << end.output.toStdString();
    ASSERT_TRUE(end.ended) << "still running 30 s after SIGTERM";
    std::printf("ended %lld ms after SIGTERM\n", static_cast<long long>(end.milliseconds));
    EXPECT_FALSE(end.jobFinished) << end.output.toStdString();
    EXPECT_TRUE(end.endedBySignal);
    SettingsStore reopened(path);
    EXPECT_EQ(reopened.storedObject("title"), QVariant(QStringLiteral("typed before the long job")));
    EXPECT_EQ(reopened.storedObject("rates").toMap().size(), 60000);
}
