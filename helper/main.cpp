// TindralXPCHelper: the helper service on the session bus. The bus starts it on the first
// call (D-Bus activation); it ends with the session, or on SIGTERM, SIGINT or SIGHUP.

#include "Brightness.h"
#include "EnergySampler.h"
#include "HelperInterfaceXml.h"
#include "HelperService.h"
#include "Trust.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <QDBusReply>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tindral::helper;

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

void after(int milliseconds, std::function<void()> work)
{
    QTimer::singleShot(milliseconds, QCoreApplication::instance(), std::move(work));
}

} // namespace

int main(int argc, char** argv)
{
    // The helper works with the user's own rights: it writes only through logind and UPower,
    // and serves only its own user. The test harness (TINDRAL_TESTING) may run as root.
    if (geteuid() == 0 && qgetenv("TINDRAL_TESTING") != "1") {
        std::fputs("TindralXPCHelper: will not run as root\n", stderr);
        return 1;
    }
    QCoreApplication app(argc, argv);

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        struct sigaction sa = {};
        sa.sa_handler = onSignal;
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            sigaction(s, &sa, nullptr);
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fputs("TindralXPCHelper: no session bus\n", stderr);
        return 1;
    }
    QDBusConnection system = QDBusConnection::systemBus();

    QElapsedTimer clock;
    clock.start();
    EnergySampler energy(std::make_unique<ProcProcessTable>(), [&clock] { return clock.nsecsElapsed() / 1e9; }, after);
    energy.setPackageEnergy(std::make_unique<PackageEnergy>());
    ScreenBrightness screen(QStringLiteral("/sys/class/backlight"), system);
    KeyboardBrightness keyboard(QStringLiteral("/sys/class/leds"), system);
    HelperService service(QString::fromUtf8(helperInterfaceXml),
                          {[] { return sessionLetsCaptureKeys(); }, &energy, &screen, &keyboard, after});
    if (!bus.registerVirtualObject(objectPath, &service) || !bus.registerService(serviceName)) {
        std::fputs("TindralXPCHelper: the service name is taken\n", stderr);
        return 1;
    }
    // The session ends: its bus goes away, and so does the helper. The bus daemon's exit is
    // watched through a process descriptor, which costs nothing while it runs.
    const QDBusReply<uint> daemon = bus.interface()->servicePid(QStringLiteral("org.freedesktop.DBus"));
    const int daemonFd = daemon.isValid() ? int(syscall(SYS_pidfd_open, pid_t(daemon.value()), 0)) : -1;
    if (daemonFd >= 0) {
        auto* notifier = new QSocketNotifier(daemonFd, QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    }
    return app.exec();
}
