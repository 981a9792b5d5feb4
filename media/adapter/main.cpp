// The now-playing adapter: Tindral runs it as a child process.
//   stream          one JSON object per line on standard output whenever what plays changes
//   seek <us>       sets the playing source's position (whole microseconds); exit 0 on success
//   test            exit 1 when no now-playing source can work here (no session bus), else 0

#include "NowPlayingAdapter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

int main(int argc, char** argv)
{
    // Ends with the application that started it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);

    if (command == QLatin1String("test"))
        return QDBusConnection::sessionBus().isConnected() ? 0 : 1;

    if (command == QLatin1String("seek")) {
        bool ok = false;
        const qlonglong us = args.value(1).toLongLong(&ok);
        if (!ok || args.size() != 2)
            return 2;
        return tindral::seekActivePlayer(QDBusConnection::sessionBus(), us) ? 0 : 1;
    }

    if (command == QLatin1String("stream")) {
        if (!QDBusConnection::sessionBus().isConnected())
            return 1;
        std::signal(SIGPIPE, SIG_DFL);
        tindral::NowPlayingStreamer streamer(QDBusConnection::sessionBus(), stdout);
        streamer.start();
        return app.exec();
    }

    std::fprintf(stderr, "usage: %s stream | seek <microseconds> | test\n", argv[0]);
    return 2;
}
