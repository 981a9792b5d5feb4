#include "SessionEvents.h"

#include "ScreenLockMonitor.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <unistd.h>

namespace tindral {

namespace {
const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
} // namespace

SessionEvents* SessionEvents::createShared()
{
    return new DBusSessionEvents(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
}

void SessionEvents::report(Event event)
{
    switch (event) {
    case Event::sleeping: emit sleeping(); break;
    case Event::woke: emit woke(); break;
    case Event::sessionInactive: emit sessionInactive(); break;
    case Event::sessionActive: emit sessionActive(); break;
    case Event::locked: emit locked(); break;
    case Event::unlocked: emit unlocked(); break;
    }
}

QString logindSessionPath(const QDBusConnection& systemBus, const QString& sessionId)
{
    if (!systemBus.isConnected())
        return {};
    QDBusInterface manager(login1, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                           systemBus);
    QString id = sessionId;
    if (id.isEmpty())
        id = qEnvironmentVariable("XDG_SESSION_ID");
    if (!id.isEmpty()) {
        QDBusReply<QDBusObjectPath> reply = manager.call(QStringLiteral("GetSession"), id);
        if (reply.isValid())
            return reply.value().path();
    }
    QDBusReply<QDBusObjectPath> reply = manager.call(QStringLiteral("GetSessionByPID"), quint32(getpid()));
    return reply.isValid() ? reply.value().path() : QString();
}

DBusSessionEvents::DBusSessionEvents(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
                                     const QString& sessionId, QObject* parent)
    : SessionEvents(parent), m_systemBusName(systemBus.name())
{
    QDBusConnection system = systemBus;
    if (system.isConnected()) {
        system.connect(login1, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                       QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
        m_sessionPath = logindSessionPath(system, sessionId);
        if (!m_sessionPath.isEmpty()) {
            system.connect(login1, m_sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                           QStringLiteral("PropertiesChanged"), this,
                           SLOT(onSessionProperties(QString, QVariantMap, QStringList)));
            readActive();
        }
    }
    auto* lock = new DBusScreenLockMonitor(sessionBus, systemBus, m_sessionPath, this);
    m_lock = lock;
    connect(lock, &ScreenLockMonitor::screenLocked, this, [this] { report(Event::locked); });
    connect(lock, &ScreenLockMonitor::screenUnlocked, this, [this] { report(Event::unlocked); });
}

void DBusSessionEvents::onPrepareForSleep(bool starting)
{
    report(starting ? Event::sleeping : Event::woke);
}

void DBusSessionEvents::onSessionProperties(const QString& interface, const QVariantMap& changed,
                                            const QStringList& invalidated)
{
    if (interface != sessionInterface)
        return;
    if (changed.contains(QStringLiteral("Active")))
        setActive(changed.value(QStringLiteral("Active")).toBool());
    else if (invalidated.contains(QStringLiteral("Active")))
        readActive();
}

void DBusSessionEvents::readActive()
{
    QDBusInterface properties(login1, m_sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                              QDBusConnection(m_systemBusName));
    QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"), sessionInterface, QStringLiteral("Active"));
    if (reply.isValid())
        setActive(reply.value().variant().toBool());
}

void DBusSessionEvents::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    report(active ? Event::sessionActive : Event::sessionInactive);
}

} // namespace tindral
