#pragma once

#include "platform/MprisPlayers.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <cstdio>

namespace tindral {

// "stream": follows the MPRIS players on the session bus and writes one JSON object per
// line whenever what plays changes: a whole state ("diff" false) for a new player, then
// only what changed ("diff" true). The player followed is the one playing that changed
// last, else the one that changed last.
class NowPlayingStreamer : public QObject {
    Q_OBJECT
public:
    // Artwork larger than this is left out.
    static constexpr qint64 maxArtworkBytes = 8 * 1024 * 1024;

    NowPlayingStreamer(const QDBusConnection& bus, FILE* out, QObject* parent = nullptr);
    void start();

    // The payload of a player's state, position and artwork given (pure; for tests of the
    // conversion). `now` is the moment of the position.
    static QJsonObject payloadFor(const MprisPlayer& player, std::optional<qint64> positionMicroseconds,
                                  const QByteArray& artwork, const QDateTime& now);

private:
    void scheduleWrite();
    void writeNow();
    void withArtwork(const QString& url, std::function<void()> then);
    void emitLine(const QJsonObject& payload, bool diff);

    MprisWatcher m_watcher;
    QNetworkAccessManager m_network;
    FILE* m_out;
    bool m_writeQueued = false;
    quint64 m_generation = 0;
    QString m_lastPlayer;
    QJsonObject m_lastPayload;
    bool m_wroteEmpty = false;
    QString m_artUrl;       // the address whose bytes m_artwork holds
    QByteArray m_artwork;
};

// "seek": sets the followed player's position; true when the player accepted it.
bool seekActivePlayer(const QDBusConnection& bus, qint64 microseconds);

// Reads the artwork an MPRIS player names through the artwork loader (media/ArtworkLoader.h):
// regular files, http and https only, at most `maxBytes`. Calls `done` later with the bytes
// (empty when refused or failed).
void loadArtwork(QNetworkAccessManager& network, const QString& address, qint64 maxBytes, QObject* context,
                 std::function<void(const QByteArray&)> done);

} // namespace tindral
