/*
 * Picks an application's player from those the watcher knows and sends commands to players over
 * D-Bus. Each command becomes a method call message that goes through finish(), which sends it
 * without blocking and reports the outcome. The watcher's changes and removals are merged into one
 * signal without a name, so listeners read the players again.
 */
#include "MediaPlayerBus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace tindral {

std::optional<MprisPlayer> MediaPlayerBus::playerFor(const QString& applicationId) const
{
    if (applicationId.isEmpty())
        return std::nullopt;
    std::optional<MprisPlayer> found;
    for (const MprisPlayer& p : players()) {
        if (p.applicationId() != applicationId && mpris::applicationIdFromBusName(p.busName) != applicationId)
            continue;
        // A playing player beats one that is not; between equals the higher changeSeq, the later
        // change, wins. A paused one with 9 loses to a playing one with 4, and of two paused ones
        // with 3 and 7 the second is taken.
        if (!found || (p.isPlaying() && !found->isPlaying()) ||
            (p.isPlaying() == found->isPlaying() && p.changeSeq > found->changeSeq))
            found = p;
    }
    return found;
}

void MediaPlayerBus::readPosition(const QString&, std::function<void(std::optional<qint64>)> done)
{
    QMetaObject::invokeMethod(this, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
}

QString MediaPlayerBus::busNameFor(const QString& applicationId) const
{
    const auto p = playerFor(applicationId);
    return p ? p->busName : QString();
}

MediaPlayerBus* MediaPlayerBus::createShared()
{
    return new DBusMediaPlayerBus(QDBusConnection::sessionBus());
}

DBusMediaPlayerBus::DBusMediaPlayerBus(const QDBusConnection& bus, QObject* parent)
    : MediaPlayerBus(parent), m_bus(bus), m_watcher(bus)
{
    connect(&m_watcher, &MprisWatcher::playerChanged, this, &MediaPlayerBus::playersChanged);
    connect(&m_watcher, &MprisWatcher::playerRemoved, this, &MediaPlayerBus::playersChanged);
    m_watcher.start();
}

void DBusMediaPlayerBus::call(const QString& busName, const QString& interface, const QString& method,
                              const QVariantList& arguments, Done done)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(busName, mpris::objectPath, interface, method);
    msg.setArguments(arguments);
    finish(msg, std::move(done));
}

void DBusMediaPlayerBus::setProperty(const QString& busName, const QString& property, const QVariant& value, Done done)
{
    QDBusMessage msg =
        QDBusMessage::createMethodCall(busName, mpris::objectPath, mpris::propertiesInterface, QStringLiteral("Set"));
    // `Set` takes its value as a D-Bus variant; without the QDBusVariant wrapper the bare type
    // would be sent and the signature would not match.
    msg << mpris::playerInterface << property << QVariant::fromValue(QDBusVariant(value));
    finish(msg, std::move(done));
}

void DBusMediaPlayerBus::finish(const QDBusMessage& message, Done done)
{
    if (!m_bus.isConnected()) {
        // Queued, so `done` does not run inside the caller's own call even when nothing can be
        // sent.
        if (done)
            QMetaObject::invokeMethod(this, [done] { done(false); }, Qt::QueuedConnection);
        return;
    }
    auto* w = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (done)
            done(!call->isError());
    });
}

} // namespace tindral
