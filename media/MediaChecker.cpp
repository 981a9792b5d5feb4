/*
 * Runs the adapter with "test" and turns the way it ends into a Result. The handlers for exit and
 * failed start both call complete, which stops the timer and delivers once, guarded by the shared
 * Run record. The timer delivers nothing itself: it marks the run as timed out and asks the
 * process to end, and the exit handler then reports the timeout.
 */
#include "MediaChecker.h"

#include "media/NowPlayingController.h"
#include "platform/Scheduler.h"

#include <QFileInfo>
#include <QProcess>
#include <memory>

namespace tindral {

QString describe(MediaCheckerError error)
{
    switch (error) {
    case MediaCheckerError::missingResources:
        return QStringLiteral("The now-playing adapter is missing");
    case MediaCheckerError::processExecutionFailed:
        return QStringLiteral("The now-playing adapter could not be started");
    case MediaCheckerError::timeout:
        return QStringLiteral("The now-playing adapter did not answer in time");
    }
    return {};
}

MediaChecker::MediaChecker(QString adapterPath, QObject* parent) : QObject(parent), m_adapterPath(std::move(adapterPath))
{
}

void MediaChecker::checkDeprecationStatus(std::function<void(Result)> done)
{
    const QString path = m_adapterPath.isEmpty() ? nowPlayingAdapterPath() : m_adapterPath;
    if (!QFileInfo(path).isExecutable()) {
        // Queued, so that done does not run inside this call.
        QMetaObject::invokeMethod(this, [done] { done(MediaCheckerError::missingResources); }, Qt::QueuedConnection);
        return;
    }
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    struct Run {
        bool finished = false;
        bool timedOut = false;
        ScheduledWork timer;
    };
    auto run = std::make_shared<Run>();
    auto complete = [run, done](Result r) {
        if (run->finished)
            return;
        run->finished = true;
        run->timer.cancel();
        done(r);
    };
    // A run marked as timed out is reported as such, however the process ended. Otherwise only a
    // normal exit with code 1 gives true; code 0, another code or a crash gives false.
    connect(process, &QProcess::finished, this, [process, run, complete](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (run->timedOut)
            complete(MediaCheckerError::timeout);
        else
            complete(status == QProcess::NormalExit && code == 1);
    });
    // QProcess emits no finished() for a process that failed to start, so this handler has to
    // clean up and complete. After a crash finished() does follow, and the work is left to it.
    connect(process, &QProcess::errorOccurred, this, [process, complete](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            process->deleteLater();
            complete(MediaCheckerError::processExecutionFailed);
        }
    });
    run->timer = Scheduler::shared().after(timeLimit, process, [process, run] {
        // Too slow: terminate it; the failure is delivered once it has exited.
        run->timedOut = true;
        process->terminate();
    });
    process->start(path, {QStringLiteral("test")});
}

} // namespace tindral
