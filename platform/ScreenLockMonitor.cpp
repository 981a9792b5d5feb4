/*
 * Merges the lock signals of screen savers and logind into one flag. Both constructors end in
 * listen(), which subscribes on the buses that are connected, and the slots pass their state to
 * report(), which emits on a change. The current lock state is not queried at the start, so the
 * session counts as unlocked until a signal says otherwise.
 */
#include "ScreenLockMonitor.h"

#include "Diagnostics.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <unistd.h>

namespace tindral {

void ScreenLockMonitor::report(bool locked)
{
    if (locked == m_locked)
        return;
    // Stored before the signal, so a receiver that calls isLocked() sees the new state.
    m_locked = locked;
    if (locked)
        emit screenLocked();
    else
        emit screenUnlocked();
}

DBusScreenLockMonitor::DBusScreenLockMonitor(QObject* parent) : ScreenLockMonitor(parent)
{
    QDBusConnection system = QDBusConnection::systemBus();
    QString path;
    if (system.isConnected()) {
        QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                               QStringLiteral("org.freedesktop.login1.Manager"), system);
        // This call blocks until it is answered or fails. On failure path stays empty and the
        // session bus alone is followed.
        QDBusReply<QDBusObjectPath> session = manager.call(QStringLiteral("GetSessionByPID"), quint32(getpid()));
        if (session.isValid())
            path = session.value().path();
    }
    listen(QDBusConnection::sessionBus(), system, path);
}

DBusScreenLockMonitor::DBusScreenLockMonitor(const QDBusConnection& sessionBus, const QDBusConnection& systemBus,
                                             const QString& sessionPath, QObject* parent)
    : ScreenLockMonitor(parent)
{
    listen(sessionBus, systemBus, sessionPath);
}

void DBusScreenLockMonitor::listen(QDBusConnection session, QDBusConnection system, const QString& path)
{
    if (session.isConnected()) {
        for (const auto& [service, objectPath] :
             {std::pair{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
              std::pair{"org.freedesktop.ScreenSaver", "/ScreenSaver"},
              std::pair{"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"}}) {
            // The empty sender accepts the signal from whichever program emits it at that path;
            // the pair's first name is used as the interface.
            session.connect(QString(), QString::fromLatin1(objectPath), QString::fromLatin1(service),
                            QStringLiteral("ActiveChanged"), this, SLOT(onActiveChanged(bool)));
        }
    }
    // An empty path would match signals from any object, other sessions' included.
    if (system.isConnected() && !path.isEmpty()) {
        system.connect(QStringLiteral("org.freedesktop.login1"), path, QStringLiteral("org.freedesktop.login1.Session"),
                       QStringLiteral("Lock"), this, SLOT(onLock()));
        system.connect(QStringLiteral("org.freedesktop.login1"), path, QStringLiteral("org.freedesktop.login1.Session"),
                       QStringLiteral("Unlock"), this, SLOT(onUnlock()));
    }
}

void DBusScreenLockMonitor::onActiveChanged(bool active)
{
    // A saver that announces one change on two paths gets here twice; report() drops the second.
    report(active);
}

void DBusScreenLockMonitor::onLock()
{
    report(true);
}

void DBusScreenLockMonitor::onUnlock()
{
    report(false);
}

} // namespace tindral
