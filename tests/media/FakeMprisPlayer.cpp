/*
 * Puts a fake MPRIS player on a D-Bus bus and announces its changes. The constructor fills in the
 * state, attaches the adaptors, then exports the object and claims the bus name; the destructor
 * gives these up in reverse. The setters change public fields, which the adaptors read on request,
 * and send the change signal through announce().
 */
#include "FakeMprisPlayer.h"

#include <QDBusMessage>

namespace tindral::test {

// Qt keeps connections by name and this one is derived from `name`, so players alive at the same
// time need different names.
FakeMprisPlayer::FakeMprisPlayer(const QString& busAddress, const QString& name, const QString& title, bool playing)
    : m_busName(QStringLiteral("org.mpris.MediaPlayer2.") + name),
      m_connectionName(QStringLiteral("fake-mpris-") + name),
      m_connection(QDBusConnection::connectToBus(busAddress, m_connectionName))
{
    status = playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
    metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath("/org/tindral/track/" + name)));
    metadata.insert(QStringLiteral("xesam:title"), title);
    metadata.insert(QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Fake Band"), QStringLiteral("Guest")});
    metadata.insert(QStringLiteral("xesam:album"), QStringLiteral("Fakes"));
    // In microseconds: 180'000'000 is 180 seconds.
    metadata.insert(QStringLiteral("mpris:length"), qlonglong(180'000'000));
    // The adaptors are children of this object, which deletes them, so no pointer is kept.
    new FakeMprisRootAdaptor(this, name);
    new FakeMprisPlayerAdaptor(this);
    // Stops at the first failure. The name is claimed last, so whoever reacts to its appearance
    // finds the object already exported.
    m_registered = m_connection.isConnected() &&
                   m_connection.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), this,
                                               QDBusConnection::ExportAdaptors) &&
                   m_connection.registerService(m_busName);
}

FakeMprisPlayer::~FakeMprisPlayer()
{
    m_connection.unregisterService(m_busName);
    m_connection.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void FakeMprisPlayer::setPlaying(bool playing)
{
    status = playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
    announce({{QStringLiteral("PlaybackStatus"), status}});
}

void FakeMprisPlayer::setTitle(const QString& title)
{
    metadata.insert(QStringLiteral("xesam:title"), title);
    announce({{QStringLiteral("Metadata"), metadata}});
}

void FakeMprisPlayer::setMetadataValue(const QString& key, const QVariant& value)
{
    metadata.insert(key, value);
    announce({{QStringLiteral("Metadata"), metadata}});
}

void FakeMprisPlayer::announce(const QVariantMap& changed)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/mpris/MediaPlayer2"),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The new values travel in `changed`; the empty list says that no property was invalidated
    // without its value.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    m_connection.send(signal);
}

} // namespace tindral::test
