#include "UnixSignals.h"

#include "BackgroundFileWriter.h"
#include "Diagnostics.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tindral {

namespace {
int g_fds[2] = {-1, -1};
// Who hears the first signal on the main thread; cleared when it goes.
std::mutex g_receiverMutex;
UnixSignals* g_receiver = nullptr;

void onSignal(int sig)
{
    const int saved = errno;
    const char b = char(sig);
    [[maybe_unused]] auto n = ::write(g_fds[0], &b, 1);
    errno = saved;
}

// Reads one signal number; waits at most `timeoutMs` (-1: for ever). 0 when none came.
int nextSignal(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = timeoutMs;
        if (timeoutMs >= 0)
            wait = int(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
        pollfd p{g_fds[1], POLLIN, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return 0;
        char b = 0;
        const ssize_t n = ::read(g_fds[1], &b, 1);
        if (n == 1)
            return int(b);
        if (n < 0 && errno == EINTR)
            continue;
        return 0;
    }
}

[[noreturn]] void watch()
{
    const int sig = nextSignal(-1);
    {
        std::lock_guard lock(g_receiverMutex);
        if (g_receiver) {
            UnixSignals* receiver = g_receiver;
            QMetaObject::invokeMethod(
                receiver, [receiver, sig] { emit receiver->received(sig); }, Qt::QueuedConnection);
        }
    }
    // The main thread quits, saving what is pending, and the process ends; this thread goes
    // with it. When it has not ended by then, what was handed to the writer is finished here.
    const int again = nextSignal(int(UnixSignals::graceSeconds * 1000));
    const auto finishBy = BackgroundFileWriter::Clock::now() +
                          std::chrono::milliseconds(int(UnixSignals::finishSeconds * 1000));
    const bool finished = BackgroundFileWriter::shared().wait({}, finishBy);
    diag::plain(QStringLiteral("Tindral stopped by signal %1 while busy%2")
                    .arg(again ? again : sig)
                    .arg(finished ? QStringLiteral(", its files written") : QStringLiteral(", a write unfinished")));
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    ::_exit(128 + sig);
}
} // namespace

UnixSignals::UnixSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0) {
        diag::warning(QStringLiteral("Could not watch termination signals"));
        return;
    }
    {
        std::lock_guard lock(g_receiverMutex);
        g_receiver = this;
    }
    // The thread holds nothing of this object; it lasts as long as the process.
    std::thread(watch).detach();
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

UnixSignals::~UnixSignals()
{
    std::lock_guard lock(g_receiverMutex);
    if (g_receiver == this)
        g_receiver = nullptr;
}

void UnixSignals::quitOnTermination(QObject* parent)
{
    auto* s = new UnixSignals(parent);
    connect(s, &UnixSignals::received, s, [](int) { QCoreApplication::quit(); });
}

} // namespace tindral
