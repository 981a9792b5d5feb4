/*
 * Turns the adapter's raw output into playback states. JsonLinesReader gathers bytes until a line
 * feed and passes each whole line to NowPlayingUpdate::decode, which accepts or refuses it as a
 * unit; mergeNowPlayingUpdate then lays the accepted values over the state last published. Bad
 * input is dropped or replaced by a default and raises no error to the caller. Only the reader
 * keeps anything between calls: the unfinished line and whether it is skipping one.
 */
#include "NowPlayingUpdate.h"

#include "platform/JsonFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>

namespace tindral {

std::optional<NowPlayingUpdate> NowPlayingUpdate::decode(const QByteArray& line)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject top = doc.object();
    const QJsonValue payloadValue = top.value(QLatin1String("payload"));
    if (!payloadValue.isObject())
        return std::nullopt;
    NowPlayingUpdate u;
    // "diff" stands beside "payload", not inside it.
    if (!json::optionalField(top, "diff", u.diff))
        return std::nullopt;
    const QJsonObject p = payloadValue.toObject();
    NowPlayingPayload& d = u.payload;
    // The chain stops at the first value of the wrong type and the whole line is refused, so a
    // half-read payload never reaches the merge.
    const bool ok = json::optionalField(p, "title", d.title) && json::optionalField(p, "artist", d.artist) &&
                    json::optionalField(p, "album", d.album) && json::optionalField(p, "duration", d.duration) &&
                    json::optionalField(p, "elapsedTime", d.elapsedTime) &&
                    json::optionalField(p, "shuffleMode", d.shuffleMode) &&
                    json::optionalField(p, "repeatMode", d.repeatMode) &&
                    json::optionalField(p, "artworkData", d.artworkData) &&
                    json::optionalField(p, "timestamp", d.timestamp) &&
                    json::optionalField(p, "playbackRate", d.playbackRate) &&
                    json::optionalField(p, "playing", d.playing) &&
                    json::optionalField(p, "parentApplicationBundleIdentifier", d.parentApplicationBundleIdentifier) &&
                    json::optionalField(p, "bundleIdentifier", d.bundleIdentifier) &&
                    json::optionalField(p, "volume", d.volume) && json::optionalField(p, "url", d.url);
    if (!ok)
        return std::nullopt;
    return u;
}

std::optional<QDateTime> parseAdapterTimestamp(const QString& text)
{
    // The zone is demanded because Qt would read a time without one as local time.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:?\\d{2})$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    // The pattern checks only the shape: month 13 passes it and is refused here.
    if (!t.isValid())
        return std::nullopt;
    return t;
}

std::optional<QByteArray> decodeArtwork(const QString& text)
{
    const QByteArray trimmed = text.trimmed().toLatin1();
    // Padding is required: "QUI=" has four characters and decodes to "AB", while "QUI" is refused.
    if (trimmed.isEmpty() || trimmed.size() % 4 != 0)
        return std::nullopt;
    static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9+/]*={0,2}$"));
    if (!alphabet.match(QString::fromLatin1(trimmed)).hasMatch())
        return std::nullopt;
    const auto result = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty())
        return std::nullopt;
    return result.decoded;
}

namespace {

// Needed before the range checks below, because std::max lets infinity through and std::clamp
// hands NaN back.
double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

// For title, artist, album, duration, rate and the playing flag, a value in the line wins; a
// missing one keeps the last value on a diff and falls to a default on a full line. A missing
// title, for instance, stays "A" on a diff but becomes empty on a full line.
PlaybackState mergeNowPlayingUpdate(const NowPlayingUpdate& update, const PlaybackState& last, const QDateTime& now)
{
    const NowPlayingPayload& p = update.payload;
    const bool D = update.isDiff();
    PlaybackState n;

    // The parent application's identifier wins when the line carries both.
    if (p.parentApplicationBundleIdentifier)
        n.bundleIdentifier = *p.parentApplicationBundleIdentifier;
    else if (p.bundleIdentifier)
        n.bundleIdentifier = *p.bundleIdentifier;
    else
        n.bundleIdentifier = D ? last.bundleIdentifier : QString();

    n.title = p.title ? *p.title : (D ? last.title : QString());
    n.artist = p.artist ? *p.artist : (D ? last.artist : QString());
    n.album = p.album ? *p.album : (D ? last.album : QString());
    // A length or position that is not a finite, non-negative number is taken as 0.
    n.duration = p.duration ? std::max(0.0, finiteOr(*p.duration, 0)) : (D ? last.duration : 0.0);
    n.playbackRate = p.playbackRate ? finiteOr(*p.playbackRate, 1.0) : (D ? last.playbackRate : 1.0);
    n.isPlaying = p.playing ? *p.playing : (D ? last.isPlaying : false);
    // Only mode 1 means not shuffled; any other integer, such as 3, counts as shuffled.
    n.isShuffled = p.shuffleMode ? *p.shuffleMode != 1 : (D ? last.isShuffled : false);
    if (p.repeatMode)
        n.repeatMode = repeatModeFromRaw(*p.repeatMode).value_or(RepeatMode::off);
    else
        n.repeatMode = D ? last.repeatMode : RepeatMode::off;

    // A malformed timestamp counts as missing and does not cost the rest of the line.
    const std::optional<QDateTime> stamp = p.timestamp ? parseAdapterTimestamp(*p.timestamp) : std::nullopt;
    n.lastUpdated = stamp ? *stamp : (D ? last.lastUpdated : now);

    if (p.elapsedTime) {
        n.currentTime = std::max(0.0, finiteOr(*p.elapsedTime, 0));
    } else if (D) {
        if (!p.playing || *p.playing) {
            const double since = last.lastUpdated.isValid() ? last.lastUpdated.msecsTo(now) / 1000.0 : 0.0;
            n.currentTime = std::max(0.0, finiteOr(last.currentTime + since * last.playbackRate, last.currentTime));
        } else {
            n.currentTime = last.currentTime;
        }
    } else {
        n.currentTime = last.currentTime > 0 ? last.currentTime : 0.0;
    }

    n.artwork = p.artworkData ? decodeArtwork(*p.artworkData) : std::nullopt;
    // 1.4 becomes 1.0, and a value that is not finite becomes 0.5.
    n.volume = p.volume ? std::clamp(finiteOr(*p.volume, 0.5), 0.0, 1.0) : (D ? last.volume : 0.5);
    n.isFavorite = false;
    // A provisional value: NowPlayingController::handleUpdate applies the preview rule after the
    // merge.
    n.isPreview = false;

    // Carry-over of the last track: a paused or partial line without a title keeps it.
    if (n.title.isEmpty() && !last.title.isEmpty() && (D || !n.isPlaying)) {
        // Only gaps are filled, so an artist sent with the line stays. A full line that says it is
        // playing never gets here and keeps its empty title.
        n.title = last.title;
        if (n.artist.isEmpty())
            n.artist = last.artist;
        if (n.album.isEmpty())
            n.album = last.album;
        if (n.bundleIdentifier.isEmpty())
            n.bundleIdentifier = last.bundleIdentifier;
        if (n.duration <= 0)
            n.duration = last.duration;
        if (!n.artwork)
            n.artwork = last.artwork;
    }
    return n;
}

// With the chunk "ab", line feed, "cd", the first pass completes "ab" and the second leaves "cd"
// in m_buffer for the next call. Cutting at the line feed byte cannot split a character, as UTF-8
// never uses that byte inside a longer sequence.
QList<NowPlayingUpdate> JsonLinesReader::feed(const QByteArray& chunk)
{
    QList<NowPlayingUpdate> out;
    qsizetype start = 0;
    while (start < chunk.size()) {
        const qsizetype nl = chunk.indexOf('\n', start);
        const qsizetype end = nl < 0 ? chunk.size() : nl;
        const qsizetype piece = end - start;
        // Bytes of a dropped line are not stored; its line feed ends the skipping.
        if (m_skipping) {
            if (nl >= 0)
                m_skipping = false;
        } else if (m_buffer.size() + piece > m_max) {
            // Over-long line: drop what we have and the rest up to its line feed.
            m_buffer.clear();
            // With a limit of 10, 8 buffered bytes and a piece of 5 are dropped. If the line feed
            // is already in this chunk, the next line is read normally.
            m_skipping = nl < 0;
        } else {
            m_buffer.append(chunk.constData() + start, piece);
            if (nl >= 0) {
                const QByteArray line = m_buffer;
                m_buffer.clear();
                if (!line.trimmed().isEmpty()) {
                    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                    const QString text = utf8.decode(line);
                    // Asked only after the text has been built, because the decoder converts
                    // lazily and knows of errors only then.
                    if (!utf8.hasError()) {
                        if (auto u = NowPlayingUpdate::decode(text.toUtf8()))
                            out.append(std::move(*u));
                    }
                }
            }
        }
        if (nl < 0)
            break;
        start = nl + 1;
    }
    return out;
}

} // namespace tindral
