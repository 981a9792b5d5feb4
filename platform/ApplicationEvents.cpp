#include "ApplicationEvents.h"

#include "MediaPlayerBus.h"

#include <QDBusMessage>
#include <QDBusPendingCall>

namespace tindral {

namespace {

const QString systemdService = QStringLiteral("org.freedesktop.systemd1");
const QString systemdPath = QStringLiteral("/org/freedesktop/systemd1");
const QString systemdManager = QStringLiteral("org.freedesktop.systemd1.Manager");

} // namespace

ApplicationEvents* ApplicationEvents::createShared()
{
    return new SessionApplicationEvents(QDBusConnection::sessionBus(), nullptr);
}

SessionApplicationEvents::SessionApplicationEvents(const QDBusConnection& bus, MediaPlayerBus* players, QObject* parent)
    : ApplicationEvents(parent), m_players(players ? players : &MediaPlayerBus::shared())
{
    for (const MprisPlayer& p : m_players->players())
        m_busNames.insert(p.busName);
    connect(m_players, &MediaPlayerBus::playersChanged, this, &SessionApplicationEvents::playersChanged);

    // The user's service manager reports units only to subscribers. Where there is none on
    // this bus the call fails quietly and the players alone tell.
    if (!bus.isConnected())
        return;
    QDBusConnection connection(bus);
    for (const char* signal : {"UnitNew", "UnitRemoved"})
        connection.connect(systemdService, systemdPath, systemdManager, QString::fromLatin1(signal), this,
                           SLOT(onUnitChanged(QString)));   // the unit's object path is not needed
    QDBusMessage subscribe =
        QDBusMessage::createMethodCall(systemdService, systemdPath, systemdManager, QStringLiteral("Subscribe"));
    subscribe.setAutoStartService(false);   // asks the one that runs; starts none
    connection.asyncCall(subscribe);
}

void SessionApplicationEvents::playersChanged()
{
    // Property changes of players come here too; only a player joining or leaving counts.
    QSet<QString> names;
    for (const MprisPlayer& p : m_players->players())
        names.insert(p.busName);
    if (names == m_busNames)
        return;
    m_busNames = names;
    emit changed();
}

void SessionApplicationEvents::onUnitChanged(const QString& unit)
{
    if (unit.startsWith(QLatin1String("app-")) &&
        (unit.endsWith(QLatin1String(".scope")) || unit.endsWith(QLatin1String(".service"))))
        emit changed();
}

} // namespace tindral
