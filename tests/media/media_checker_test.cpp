/*
 * Writes small shell scripts into a temporary directory, gives each to a MediaChecker as its
 * adapter and compares the reported result with the script's exit. run() starts the check, moves
 * the fixture's clock if asked, then turns the real event loop until the callback has filled the
 * result or ten seconds have passed. An empty optional therefore means that no answer came, so the
 * tests assert on it before they read the variant.
 */
#include "TestSupport.h"

#include "media/MediaChecker.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tindral;

// The self-test against small stand-in adapters (shell scripts) that exit as told.
class MediaCheckerTest : public test::ShellFixture {
protected:
    QString script(const QString& name, const QByteArray& body)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        // Closing flushes the text and gives up the write handle; Linux refuses to execute a file
        // that is still open for writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    // `readyFile`: the clock moves only once the adapter has made it (its signal handlers set).
    std::optional<MediaChecker::Result> run(const QString& adapter, double advanceBy = 0, const QString& readyFile = {})
    {
        MediaChecker checker(adapter);
        std::optional<MediaChecker::Result> result;
        checker.checkDeprecationStatus([&](MediaChecker::Result r) { result = r; });
        if (advanceBy > 0) {
            // If the clock moved earlier, the terminate signal could reach the shell before its
            // trap is set, and the script would die without leaving its marker.
            if (!readyFile.isEmpty())
                EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(readyFile); }, 10000));
            clock.advance(advanceBy);
        }
        QTest::qWaitFor([&] { return result.has_value(); }, 10000);
        return result;
    }
    QTemporaryDir dir;
};

TEST_F(MediaCheckerTest, ExitStatusDecides)
{
    struct Row {
        const char* what;
        QByteArray body;
        bool deprecated;
    };
    // Only status 1 counts as deprecated. The last row turns the arguments into a status: it exits
    // 1 when given exactly one argument, "test", and 0 otherwise, so expecting true checks the
    // whole argument list.
    const Row rows[] = {
        {"status 1: deprecated", "exit 1", true},
        {"status 0: usable", "exit 0", false},
        {"status 2: usable", "exit 2", false},
        {"a crash: usable", "kill -SEGV $$", false},
        {"only \"test\" is asked", "[ \"$1\" = test ] && [ $# -eq 1 ] && exit 1; exit 0", true},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto result = run(script(QStringLiteral("adapter%1").arg(n++), r.body));
        ASSERT_TRUE(result);
        ASSERT_TRUE(std::holds_alternative<bool>(*result));
        EXPECT_EQ(std::get<bool>(*result), r.deprecated);
    }
}

TEST_F(MediaCheckerTest, FailuresMissingAndTimeLimit)
{
    auto missing = run(dir.filePath(QStringLiteral("nothing-here")));
    ASSERT_TRUE(missing);
    EXPECT_EQ(std::get<MediaCheckerError>(*missing), MediaCheckerError::missingResources);

    // Still running at the time limit: terminated, and the failure comes once it has exited.
    const QString marker = dir.filePath(QStringLiteral("terminated"));
    const QString ready = dir.filePath(QStringLiteral("ready"));
    // A shell runs its trap only after the current foreground command ends, so the loop sleeps in
    // pieces of 0.05 s. The ready file is touched after the trap line for the same reason that
    // run() waits for it.
    const QString slow = script(QStringLiteral("slow"), "trap 'touch " + marker.toUtf8() + "; exit 0' TERM\ntouch " +
                                                           ready.toUtf8() + "\nwhile :; do sleep 0.05; done");
    auto timedOut = run(slow, MediaChecker::timeLimit, ready);
    ASSERT_TRUE(timedOut);
    // The trap ends with status 0, which by itself would read as usable; the time limit has to win
    // over the exit status.
    ASSERT_TRUE(std::holds_alternative<MediaCheckerError>(*timedOut));
    EXPECT_EQ(std::get<MediaCheckerError>(*timedOut), MediaCheckerError::timeout);
    EXPECT_TRUE(QFile::exists(marker));

    // Finished before the limit: the timer is cancelled and terminates nothing.
    auto quick = run(script(QStringLiteral("quick"), "exit 1"));
    ASSERT_TRUE(quick);
    EXPECT_EQ(clock.pendingCount(), 0);
}
