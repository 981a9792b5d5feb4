#pragma once

#include <QList>
#include <QString>
#include <csignal>
#include <functional>

namespace tindral::test {

// How a program ended by SIGTERM while its main thread was held by a long job.
struct SignalledEnd {
    bool ready = false;           // the child handed its change over and began the job
    bool ended = false;           // it ended within 30 s of the signal
    bool endedBySignal = false;   // by the signal, not by returning
    bool jobFinished = false;     // the long job ran to its end (it should not)
    qint64 milliseconds = 0;      // from the signal to the end
    QString output;
};

// Runs this test program again as a child that runs only the test `childTest` (a gtest
// filter), with `environment` (NAME=value lines) added; the child calls
// busyAfterChange(change) (below) and the parent sends it `signalNumbers`, one after another,
// once it is ready. A second signal skips the grace the application allows itself; it must
// be another one (SIGTERM, then SIGINT), as a signal sent again before the first was taken
// is one signal.
// `beforeSignal`, when given, runs once the child is ready, just before the first signal.
SignalledEnd signalWhileBusy(const QString& childTest, const QStringList& environment,
                             const QList<int>& signalNumbers = {SIGTERM},
                             const std::function<void()>& beforeSignal = {});

// In the child: quits on termination signals as the application does, runs `change` (what is
// to be kept), tells the parent and holds the main thread for a minute without turning the
// event loop.
void busyAfterChange(const std::function<void()>& change);

} // namespace tindral::test
