// A process a test starts ends with the test program, however the program ends.

#include "support/EndsWithTheTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kChildMode[] = "TINDRAL_ENDS_WITH_THE_TEST_CHILD";

} // namespace

// The program the test below starts: it starts a long sleep, says its id, and ends at once
// as a sanitizer report or a crash ends a test program (without ending what it started).
TEST(EndsWithTheTestChild, StartsASleepThenDiesAtOnce)
{
    if (qEnvironmentVariableIsEmpty(kChildMode))
        GTEST_SKIP() << "started by EndsWithTheTest.WhatATestStartedEndsWhenTheTestDiesAtOnce";
    QProcess sleeper;
    tindral::test::endWithTheTest(sleeper);
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(sleeper.waitForStarted());
    std::printf("sleeper %lld\n", static_cast<long long>(sleeper.processId()));
    std::fflush(stdout);
    std::_Exit(1);
}

TEST(EndsWithTheTest, WhatATestStartedEndsWhenTheTestDiesAtOnce)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildMode), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=EndsWithTheTestChild.StartsASleepThenDiesAtOnce")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    const qsizetype at = out.indexOf("sleeper ");
    ASSERT_GE(at, 0) << out.toStdString() << child.readAllStandardError().toStdString();
    const pid_t sleeper = pid_t(out.mid(at + 8).trimmed().split('\n').first().toLongLong());
    ASSERT_GT(sleeper, 0);
    // An orphan is taken by the session's reaper; until then it may linger as a zombie.
    QDeadlineTimer deadline(30000);
    auto gone = [&] {
        QFile status(QStringLiteral("/proc/%1/stat").arg(sleeper));
        if (!status.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = status.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
    };
    while (!gone() && !deadline.hasExpired())
        QThread::msleep(10);
    const bool ended = gone();
    if (!ended)
        ::kill(sleeper, SIGKILL);   // the one this test started, by its id
    EXPECT_TRUE(ended) << "the sleep a dead test started is still running";
}
