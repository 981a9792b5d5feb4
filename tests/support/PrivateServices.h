#pragma once

// Real desktop services started by a test on private buses and folders, stopped by their
// process ids: a D-Bus daemon, a PulseAudio server with null sinks, python3-dbusmock
// templates.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

namespace tindral::test {

// Runs the event loop until `done` holds or `seconds` pass; whether it held. For waiting on
// a real service, never for timing.
inline bool waitUntil(const std::function<bool()>& done, double seconds = 10)
{
    QDeadlineTimer deadline(qint64(seconds * 1000));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Runs a command to its end; its standard output, trimmed.
inline QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A private D-Bus daemon. `serviceDir` non-empty: services there are started on demand
// (with `environment` as theirs).
class PrivateBus {
public:
    explicit PrivateBus(const QString& serviceDir = {}, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        QFile conf(m_dir.filePath(QStringLiteral("bus.conf")));
        conf.open(QIODevice::WriteOnly);
        QString services = serviceDir.isEmpty() ? QString() : QStringLiteral("<servicedir>%1</servicedir>").arg(serviceDir);
        conf.write(QStringLiteral(
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen>%2"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                       .arg(m_dir.path(), services)
                       .toUtf8());
        conf.close();
        m_daemon.setProcessEnvironment(environment);
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + conf.fileName(), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() { stop(); }
    void stop()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }
    QString address() const { return m_address; }
    bool isRunning() const { return !m_address.isEmpty(); }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// A PulseAudio server of its own, with a null sink "test" as default.
class PulseAudioServer {
public:
    PulseAudioServer()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        // No session bus and no display: each server stays alone (none finds another through
        // a bus it would start on the display).
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        QDir(m_dir.path()).mkpath(QStringLiteral("run"));
        QDir(m_dir.path()).mkpath(QStringLiteral("home"));
        m_env = env;
        m_socket = m_dir.filePath(QStringLiteral("native"));
        m_server.setProcessEnvironment(env);
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--load=module-null-sink sink_name=test"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + m_socket});
        m_ready = m_server.waitForStarted(5000)
                  && waitUntil([this] { return pactl({QStringLiteral("get-default-sink")}) == QLatin1String("test"); }, 15);
    }
    ~PulseAudioServer()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    static bool installed() { return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty(); }
    bool isReady() const { return m_ready; }
    QString server() const { return QStringLiteral("unix:") + m_socket; }
    QString pactl(QStringList args) const
    {
        args.prepend(server());
        args.prepend(QStringLiteral("-s"));
        return run(QStringLiteral("pactl"), args, m_env);
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QString m_socket;
    QProcess m_server;
    bool m_ready = false;
};

// python3-dbusmock serving a template on a bus of the test's (Debian's Python).
class DBusMock {
public:
    DBusMock(const QString& address, const QString& templateName)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        m_mock.setProcessEnvironment(env);
        m_mock.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                      QStringLiteral("--template"), templateName});
        m_mock.waitForStarted(5000);
    }
    ~DBusMock()
    {
        m_mock.terminate();
        m_mock.waitForFinished(5000);
    }
    static bool installed() { return QFile::exists(QStringLiteral("/usr/lib/python3/dist-packages/dbusmock/__init__.py")); }

private:
    QProcess m_mock;
};

} // namespace tindral::test
