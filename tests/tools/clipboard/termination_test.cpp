// The application ended by SIGTERM while its main thread is held by a long job, just after a
// copy: the history's save waits for the burst's delay on this thread, and the copy is in the
// file all the same.
#include "ClipboardFixture.h"
#include "support/SignalledWhileBusy.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace tindral;
using namespace tindral::test;

namespace {
constexpr const char* kFolder = "TINDRAL_CLIPBOARD_CHILD_FOLDER";
}

class ClipStoreSignalChild : public ClipboardFixture {};

// The program the test below starts.
TEST_F(ClipStoreSignalChild, CopyThenLongJob)
{
    const QString folder = qEnvironmentVariable(kFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "started by ClipStoreTermination.ASigtermWhileBusyKeepsTheLastCopy";
    ClipboardStore store(folder);
    store.start();
    busyAfterChange([&] {
        pasteboard.copy({{QStringLiteral("text/plain"), QByteArray("copied before the long job")}});
        clock.runPending();   // the look at the pasteboard; the save's delay is still to run
    });
}

TEST(ClipStoreTermination, ASigtermWhileBusyKeepsTheLastCopy)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Clipboard"));
    const SignalledEnd end =
        signalWhileBusy(QStringLiteral("ClipStoreSignalChild.CopyThenLongJob"), {QStringLiteral("%1=%2").arg(kFolder, folder)});
    ASSERT_TRUE(end.ready) << end.output.toStdString();
    ASSERT_TRUE(end.ended) << "still running 30 s after SIGTERM";
    EXPECT_TRUE(end.endedBySignal);
    EXPECT_FALSE(end.jobFinished);
    QFile file(folder + QStringLiteral("/history.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no history written; " << end.output.toStdString();
    const QJsonArray items = QJsonDocument::fromJson(file.readAll()).array();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("copied before the long job"));
}
