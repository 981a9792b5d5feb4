#pragma once

#include "platform/MprisPlayers.h"
#include "platform/SharedInstance.h"

#include <QObject>
#include <functional>

namespace tindral {

// The media players of the session (MPRIS): what they report, and commands to them.
// Commands are asynchronous; `done` runs once, later, with whether the player accepted it.
class MediaPlayerBus : public QObject, public SharedInstance<MediaPlayerBus> {
    Q_OBJECT
public:
    using Done = std::function<void(bool ok)>;
    using QObject::QObject;

    virtual QList<MprisPlayer> players() const = 0;
    // Calls `method` of `interface` (mpris::playerInterface or mpris::rootInterface).
    virtual void call(const QString& busName, const QString& interface, const QString& method,
                      const QVariantList& arguments, Done done = {}) = 0;
    // Sets a property of the player interface.
    virtual void setProperty(const QString& busName, const QString& property, const QVariant& value,
                             Done done = {}) = 0;
    // Reads the player's position in microseconds (it is not sent with property changes);
    // `done` runs later with nullopt when it cannot be read.
    virtual void readPosition(const QString& busName, std::function<void(std::optional<qint64>)> done);

    // The player of an application: the playing one of its players, else any; empty when
    // the application has no player on the bus.
    QString busNameFor(const QString& applicationId) const;
    std::optional<MprisPlayer> playerFor(const QString& applicationId) const;

    static MediaPlayerBus* createShared();   // the session bus's

signals:
    void playersChanged();
};

// MPRIS over the session bus.
class DBusMediaPlayerBus : public MediaPlayerBus {
    Q_OBJECT
public:
    explicit DBusMediaPlayerBus(const QDBusConnection& bus, QObject* parent = nullptr);
    QList<MprisPlayer> players() const override { return m_watcher.players(); }
    void call(const QString& busName, const QString& interface, const QString& method, const QVariantList& arguments,
              Done done = {}) override;
    void setProperty(const QString& busName, const QString& property, const QVariant& value, Done done = {}) override;
    void readPosition(const QString& busName, std::function<void(std::optional<qint64>)> done) override
    {
        m_watcher.readPosition(busName, std::move(done));
    }

private:
    void finish(const QDBusMessage& message, Done done);
    QDBusConnection m_bus;
    MprisWatcher m_watcher;
};

} // namespace tindral
