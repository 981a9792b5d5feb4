/*
 * Turns what the MPRIS players on the bus report into JSON lines, and sets a player's position on
 * request. Watcher signals are merged into one queued write, which picks the active player, gets
 * its artwork, reads its position and then writes the whole state or only the differences. Artwork
 * and position come through callbacks, so a generation counter drops a write that a newer one has
 * overtaken. The last player and payload are kept as the base for the next difference. Seeking
 * shares none of this state and asks the bus itself with blocking calls.
 */
#include "NowPlayingAdapter.h"

#include "media/ArtworkLoader.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QTimeZone>
#include <QUrl>
#include <cmath>

namespace tindral {

namespace {

QString isoSeconds(const QDateTime& t)
{
    // The Z is literal text in the format, so the time must be converted to UTC first.
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

double secondsFromMicroseconds(qint64 us)
{
    // Zero and negative values both become 0; 2500000 gives 2.5.
    return us > 0 ? double(us) / 1e6 : 0.0;
}

} // namespace

NowPlayingStreamer::NowPlayingStreamer(const QDBusConnection& bus, FILE* out, QObject* parent)
    : QObject(parent), m_watcher(bus), m_out(out)
{
    connect(&m_watcher, &MprisWatcher::playerChanged, this, &NowPlayingStreamer::scheduleWrite);
    connect(&m_watcher, &MprisWatcher::playerRemoved, this, &NowPlayingStreamer::scheduleWrite);
    connect(&m_watcher, &MprisWatcher::seeked, this, &NowPlayingStreamer::scheduleWrite);
}

void NowPlayingStreamer::start()
{
    m_watcher.start();
}

QJsonObject NowPlayingStreamer::payloadFor(const MprisPlayer& p, std::optional<qint64> positionUs,
                                           const QByteArray& artwork, const QDateTime& now)
{
    QJsonObject o;
    o.insert(QStringLiteral("bundleIdentifier"), p.applicationId());
    o.insert(QStringLiteral("title"), p.title());
    o.insert(QStringLiteral("artist"), p.artists().join(QStringLiteral(", ")));
    o.insert(QStringLiteral("album"), p.album());
    o.insert(QStringLiteral("duration"), secondsFromMicroseconds(p.lengthMicroseconds()));
    const bool playing = p.isPlaying();
    o.insert(QStringLiteral("playing"), playing);
    // A rate that is zero, negative, infinite or NaN becomes 1, because JSON has no non-finite
    // numbers and the elapsed time below is multiplied by it.
    const double rate = std::isfinite(p.rate) && p.rate > 0 ? p.rate : 1.0;
    o.insert(QStringLiteral("playbackRate"), rate);
    // The position is given at a whole second (the timestamp's precision), moved back by
    // the part of a second that has passed since.
    const QDateTime whole = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);
    // A position that could not be read counts as 0.
    double elapsed = secondsFromMicroseconds(positionUs.value_or(0));
    // With 10 s played at rate 1.5 and `now` at 12:00:05.400, 0.4 × 1.5 = 0.6 is taken off, giving
    // 9.4 at 12:00:05. A paused position does not move, so it stays as read. The lower bound
    // matters in the first second of a track.
    if (playing)
        elapsed = std::max(0.0, elapsed - whole.msecsTo(now) / 1000.0 * rate);
    o.insert(QStringLiteral("elapsedTime"), elapsed);
    o.insert(QStringLiteral("timestamp"), isoSeconds(whole));
    // Shuffle, loop status and volume get a key only when the player reports them. If such a key
    // disappears later, writeNow() has to send a whole state.
    if (p.shuffle)
        o.insert(QStringLiteral("shuffleMode"), *p.shuffle ? 3 : 1);
    if (p.loopStatus == QLatin1String("Track"))
        o.insert(QStringLiteral("repeatMode"), 2);
    else if (p.loopStatus == QLatin1String("Playlist"))
        o.insert(QStringLiteral("repeatMode"), 3);
    else if (!p.loopStatus.isEmpty())
        o.insert(QStringLiteral("repeatMode"), 1);
    if (p.volume)
        o.insert(QStringLiteral("volume"), *p.volume);
    const QString url = p.url();
    if (!url.isEmpty())
        o.insert(QStringLiteral("url"), url);
    if (!artwork.isEmpty())
        o.insert(QStringLiteral("artworkData"), QString::fromLatin1(artwork.toBase64()));
    return o;
}

void NowPlayingStreamer::scheduleWrite()
{
    // Several signals before the queued call runs lead to a single write.
    if (m_writeQueued)
        return;
    m_writeQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before writing, so that a signal raised during the write can queue the next one.
        m_writeQueued = false;
        writeNow();
    }, Qt::QueuedConnection);
}

void NowPlayingStreamer::writeNow()
{
    // Taken before the check for an empty name, so that a write still waiting for artwork or
    // position gives up even when no player is left, and cannot follow the paused line with old
    // data.
    const quint64 generation = ++m_generation;
    const QString bus = m_watcher.activePlayer();
    if (bus.isEmpty()) {
        // Nobody plays any more: say so once; the reader keeps the last track, paused.
        if (!m_wroteEmpty && !m_lastPlayer.isEmpty()) {
            emitLine(QJsonObject{{QStringLiteral("playing"), false}}, false);
            m_wroteEmpty = true;
            // With the player forgotten, the next one starts with a whole state, even if it is the
            // same player coming back.
            m_lastPlayer.clear();
            m_lastPayload = {};
        }
        return;
    }
    const MprisPlayer* player = m_watcher.player(bus);
    // Only the bus name is captured, not the player pointer, because the player may be gone by the
    // time the callbacks run. An unknown player gives an empty address, which also drops the
    // artwork held.
    withArtwork(player ? player->artUrl() : QString(), [this, bus, generation] {
        if (generation != m_generation)
            return;
        m_watcher.readPosition(bus, [this, bus, generation](std::optional<qint64> position) {
            if (generation != m_generation)
                return;
            // Looked up again for the current state, as the artwork and position may have taken a
            // while.
            const MprisPlayer* p = m_watcher.player(bus);
            if (!p)
                return;
            const QJsonObject payload = payloadFor(*p, position, m_artwork, QDateTime::currentDateTimeUtc());
            bool full = bus != m_lastPlayer;
            QJsonObject diff;
            if (!full) {
                for (auto it = m_lastPayload.begin(); it != m_lastPayload.end(); ++it)
                    if (!payload.contains(it.key()))
                        full = true;   // a key went away: only a whole state can say so
                // When only the volume moves, the line carries the volume, the elapsed time, the
                // timestamp and the artwork if there is one.
                for (auto it = payload.begin(); it != payload.end(); ++it) {
                    const QString& key = it.key();
                    // Position, its moment and the artwork go with every line (an absent
                    // artwork reads as none).
                    if (key == QLatin1String("elapsedTime") || key == QLatin1String("timestamp") ||
                        key == QLatin1String("artworkData") || m_lastPayload.value(key) != it.value())
                        diff.insert(key, it.value());
                }
            }
            m_lastPlayer = bus;
            // The complete payload is kept even when only a difference is written, so the next
            // comparison covers every key.
            m_lastPayload = payload;
            m_wroteEmpty = false;
            emitLine(full ? payload : diff, !full);
        });
    });
}

void NowPlayingStreamer::withArtwork(const QString& url, std::function<void()> then)
{
    // An unchanged or empty address calls `then` before this method returns; a new one calls it
    // after loading. A failed load is remembered with empty bytes, so the same address is not
    // tried again until another one has replaced it.
    if (url == m_artUrl) {
        then();
        return;
    }
    if (url.isEmpty()) {
        m_artUrl.clear();
        m_artwork.clear();
        then();
        return;
    }
    loadArtwork(m_network, url, maxArtworkBytes, this, [this, url, then = std::move(then)](const QByteArray& bytes) {
        m_artUrl = url;
        m_artwork = bytes;
        then();
    });
}

void NowPlayingStreamer::emitLine(const QJsonObject& payload, bool diff)
{
    QJsonObject line{{QStringLiteral("payload"), payload}, {QStringLiteral("diff"), diff}};
    // Compact output has no line breaks, so the newline appended below is the only one and marks
    // the end of the object.
    QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact);
    bytes.append('\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_out);
    // Output to a pipe is buffered in blocks; without the flush the reader would get the line much
    // later.
    std::fflush(m_out);
}

void loadArtwork(QNetworkAccessManager& network, const QString& address, qint64 maxBytes, QObject* context,
                 std::function<void(const QByteArray&)> done)
{
    artwork::LoadOptions options;
    options.network = &network;
    options.maxBytes = maxBytes;
    artwork::load(QUrl(address), options, context, [done = std::move(done)](std::optional<QByteArray> bytes) {
        done(bytes.value_or(QByteArray()));
    });
}

bool seekActivePlayer(const QDBusConnection& bus, qint64 microseconds)
{
    if (!bus.isConnected())
        return false;
    QDBusConnection connection = bus;
    const QDBusReply<QStringList> names = connection.interface()->registeredServiceNames();
    if (!names.isValid())
        return false;
    QString chosen;
    for (const QString& name : names.value()) {
        if (!name.startsWith(mpris::servicePrefix))
            continue;
        QDBusMessage get = QDBusMessage::createMethodCall(name, mpris::objectPath, mpris::propertiesInterface,
                                                          QStringLiteral("Get"));
        get << mpris::playerInterface << QStringLiteral("PlaybackStatus");
        // Each call waits at most 2 s, so a player that does not answer delays the search and is
        // then passed over.
        const QDBusReply<QDBusVariant> status = connection.call(get, QDBus::Block, 2000);
        if (!status.isValid())
            continue;
        // The first player that answers is the fallback, and the first one found playing replaces
        // it and ends the search. With A paused and B playing, B is chosen; with both paused, A.
        if (chosen.isEmpty())
            chosen = name;
        if (status.value().variant().toString() == QLatin1String("Playing")) {
            chosen = name;
            break;
        }
    }
    if (chosen.isEmpty())
        return false;
    QDBusMessage getMeta = QDBusMessage::createMethodCall(chosen, mpris::objectPath, mpris::propertiesInterface,
                                                          QStringLiteral("Get"));
    getMeta << mpris::playerInterface << QStringLiteral("Metadata");
    const QDBusReply<QDBusVariant> meta = connection.call(getMeta, QDBus::Block, 2000);
    const QString trackId =
        meta.isValid() ? mpris::plainValue(meta.value().variant()).toMap().value(QStringLiteral("mpris:trackid")).toString()
                       : QString();
    // SetPosition takes the track's id along with the position, so a player that names no track
    // cannot be sought.
    if (trackId.isEmpty())
        return false;
    QDBusMessage set =
        QDBusMessage::createMethodCall(chosen, mpris::objectPath, mpris::playerInterface, QStringLiteral("SetPosition"));
    // The id has to travel as a D-Bus object path, since a plain string would give the call a
    // different signature. Negative positions become 0.
    set << QVariant::fromValue(QDBusObjectPath(trackId)) << qlonglong(std::max<qint64>(0, microseconds));
    const QDBusMessage reply = connection.call(set, QDBus::Block, 2000);
    // An error or a timeout comes back as an error message and gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace tindral
