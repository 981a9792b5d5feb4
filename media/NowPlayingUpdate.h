#pragma once

#include "media/PlaybackState.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tindral {

// The now-playing values of one adapter line. Every field is optional; a JSON null is absent.
struct NowPlayingPayload {
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<double> duration;
    std::optional<double> elapsedTime;
    std::optional<qint64> shuffleMode;
    std::optional<qint64> repeatMode;
    std::optional<QString> artworkData;
    std::optional<QString> timestamp;
    std::optional<double> playbackRate;
    std::optional<bool> playing;
    std::optional<QString> parentApplicationBundleIdentifier;
    std::optional<QString> bundleIdentifier;
    std::optional<double> volume;
    // The address of what plays, where the player tells it (a browser's page).
    std::optional<QString> url;
};

// One decoded adapter line: {"payload": {...}, "diff": bool}.
struct NowPlayingUpdate {
    NowPlayingPayload payload;
    std::optional<bool> diff;
    bool isDiff() const { return diff.value_or(false); }

    // nullopt when the line is not a JSON object of that form: no "payload", broken JSON,
    // or a key with a value of the wrong JSON type (a fractional "repeatMode" included).
    static std::optional<NowPlayingUpdate> decode(const QByteArray& line);
};

// ISO 8601 date and time with a zone designator and whole seconds; nullopt otherwise.
std::optional<QDateTime> parseAdapterTimestamp(const QString& text);
// Standard Base64 after trimming white space; nullopt when it does not decode or is empty.
std::optional<QByteArray> decodeArtwork(const QString& text);

// The next state from an update and the state last published, at the moment `now`.
PlaybackState mergeNowPlayingUpdate(const NowPlayingUpdate& update, const PlaybackState& last, const QDateTime& now);

// Splits the adapter's output into lines. Bytes are buffered, so a chunk may end anywhere
// (inside a multi-byte character too); each whole line is decoded on its own. A line longer
// than `maxLineBytes` is dropped up to its line feed.
class JsonLinesReader {
public:
    static constexpr qsizetype defaultMaxLineBytes = 32 * 1024 * 1024;
    explicit JsonLinesReader(qsizetype maxLineBytes = defaultMaxLineBytes) : m_max(maxLineBytes) {}

    // The updates of every line completed by `chunk`, in order. Empty lines, lines that are
    // not valid UTF-8 and lines that do not decode are dropped.
    QList<NowPlayingUpdate> feed(const QByteArray& chunk);
    qsizetype bufferedBytes() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    qsizetype m_max;
    bool m_skipping = false;   // inside an over-long line, until its line feed
};

} // namespace tindral
