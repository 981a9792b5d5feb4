#pragma once

// Media players on the session bus, through their MPRIS interface (org.mpris.MediaPlayer2).
// Needs only Qt Core and Qt D-Bus, so the now-playing adapter program builds it too.

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tindral {

namespace mpris {
inline const QString servicePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// A D-Bus value as a plain Qt value: structures and maps demarshalled, object paths as text.
QVariant plainValue(const QVariant& value);
// The application id a bus name stands for: "org.mpris.MediaPlayer2.vlc.instance42" → "vlc".
QString applicationIdFromBusName(const QString& busName);
} // namespace mpris

// What one player reports.
struct MprisPlayer {
    QString busName;
    QString identity;
    QString desktopEntry;
    bool canRaise = false;
    QVariantMap metadata;        // plain values (see mpris::plainValue)
    QString playbackStatus;      // "Playing", "Paused", "Stopped"
    double rate = 1.0;
    std::optional<bool> shuffle;
    QString loopStatus;          // "None", "Track", "Playlist"; empty when not reported
    std::optional<double> volume;
    bool canSeek = false;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canPlay = false;
    bool canPause = false;
    bool canControl = false;
    quint64 changeSeq = 0;       // higher: changed more recently
    bool ready = false;          // its properties have been read once

    bool isPlaying() const { return playbackStatus == QLatin1String("Playing"); }
    // The desktop-entry id without ".desktop", else the id the bus name carries.
    QString applicationId() const;
    QString trackId() const;
    // Track length in microseconds; 0 when missing, negative or not a number.
    qint64 lengthMicroseconds() const;
    QString title() const;
    QStringList artists() const;
    QString album() const;
    QString artUrl() const;
    QString url() const;
};

class MprisWatcher;

// One player's signals, forwarded to its watcher with the player's bus name.
class MprisPlayerLink : public QObject {
    Q_OBJECT
public:
    MprisPlayerLink(MprisWatcher* watcher, const QString& busName);
    QString busName;

public slots:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void onSeeked(qlonglong position);

private:
    MprisWatcher* m_watcher;
};

// Follows every MPRIS player on a bus: players appearing and leaving, their property
// changes and seeks. Driven by the bus's signals; nothing is polled.
class MprisWatcher : public QObject {
    Q_OBJECT
public:
    explicit MprisWatcher(const QDBusConnection& bus, QObject* parent = nullptr);
    ~MprisWatcher() override;

    // Lists the players already there and starts following.
    void start();
    bool isConnected() const { return m_bus.isConnected(); }
    QDBusConnection connection() const { return m_bus; }

    QList<MprisPlayer> players() const;
    const MprisPlayer* player(const QString& busName) const;
    // The player to follow: the playing one that changed last, else the one that changed
    // last; empty when there is none.
    QString activePlayer() const;

    // Reads the player's position (microseconds); nullopt when it cannot be read.
    void readPosition(const QString& busName, std::function<void(std::optional<qint64>)> done);

signals:
    // A player's properties changed (also once when it first appears).
    void playerChanged(const QString& busName);
    void playerRemoved(const QString& busName);
    void seeked(const QString& busName, qint64 positionMicroseconds);

private slots:
    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    friend class MprisPlayerLink;
    void addPlayer(const QString& busName);
    void removePlayer(const QString& busName);
    void readAll(const QString& busName);
    void apply(const QString& busName, const QString& interface, const QVariantMap& changed, bool initial);

    QDBusConnection m_bus;
    QHash<QString, MprisPlayer> m_players;
    QHash<QString, MprisPlayerLink*> m_links;
    quint64 m_seq = 0;
    bool m_started = false;
};

} // namespace tindral
