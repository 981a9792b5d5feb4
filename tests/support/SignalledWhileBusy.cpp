/*
 * Starts the same test executable as a child for one test, waits for its ready line, sends it
 * signals and records how it ended. The two sides meet only in the child's standard output:
 * signalWhileBusy() searches it for the texts that busyAfterChange() prints, so both must change
 * together.
 */
#include "SignalledWhileBusy.h"

#include "platform/UnixSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>

namespace tindral::test {

SignalledEnd signalWhileBusy(const QString& childTest, const QStringList& environment, const QList<int>& signalNumbers,
                             const std::function<void()>& beforeSignal)
{
    SignalledEnd end;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Splits at the first equals sign only: A=b=c sets A to b=c.
    for (const QString& line : environment)
        env.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childTest});
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    // Searches all output so far, as the line may arrive in two reads; a child that exits early
    // ends the wait.
    while (!out.contains("ready\n") && child.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
        child.waitForReadyRead(1000);
        out += child.readAllStandardOutput();
    }
    end.ready = out.contains("ready\n");
    if (end.ready) {
        if (beforeSignal)
            beforeSignal();
        QElapsedTimer ending;
        ending.start();
        for (int number : signalNumbers)
            ::kill(pid_t(child.processId()), number);
        end.ended = child.waitForFinished(30000);
        end.milliseconds = ending.elapsed();
    }
    if (!end.ended) {
        child.kill();
        child.waitForFinished();
    }
    out += child.readAllStandardOutput();
    end.output = QString::fromUtf8(out) + QString::fromUtf8(child.readAllStandardError());
    // Qt reports death by a signal as CrashExit; `ended` leaves out the child killed above.
    end.endedBySignal = end.ended && child.exitStatus() == QProcess::CrashExit;
    end.jobFinished = out.contains("the long job ended");
    return end;
}

void busyAfterChange(const std::function<void()>& change)
{
    UnixSignals::quitOnTermination(QCoreApplication::instance());
    change();
    std::printf("ready\n");
    // Into a pipe stdout is fully buffered: unflushed, the line would stay in the child.
    std::fflush(stdout);
    std::promise<void> never;
    never.get_future().wait_for(std::chrono::seconds(60));
    std::printf("the long job ended\n");
}

} // namespace tindral::test
