#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace tindral {

// A player's repeat setting. Raw values start at 1; any other integer is no case.
enum class RepeatMode { off = 1, one = 2, all = 3 };

std::optional<RepeatMode> repeatModeFromRaw(qint64 raw);
inline int rawValue(RepeatMode mode) { return int(mode); }

// The placeholder track every back end and the music manager start with.
namespace placeholder {
inline const QString title = QStringLiteral("I'm Handsome");
inline const QString artist = QStringLiteral("Me");
inline const QString album = QStringLiteral("Self Love");
} // namespace placeholder

// What a media back end publishes each time the player changes.
struct PlaybackState {
    QString bundleIdentifier;   // desktop-entry id of the playing application
    bool isPlaying = false;
    QString title;
    QString artist;
    QString album;
    double currentTime = 0;     // seconds, true at lastUpdated
    double duration = 0;        // seconds, 0 when unknown
    double playbackRate = 1.0;
    bool isShuffled = false;
    RepeatMode repeatMode = RepeatMode::off;
    QDateTime lastUpdated;
    std::optional<QByteArray> artwork;
    double volume = 0.5;
    bool isFavorite = false;
    bool isPreview = false;

    // Compares every field except playbackRate, lastUpdated and volume. Texts compare by
    // canonical equivalence, numbers numerically (NaN equals nothing), artwork by presence
    // and then byte for byte.
    bool operator==(const PlaybackState& other) const;
    bool operator!=(const PlaybackState& other) const { return !(*this == other); }

    // The placeholder track, not playing, from the given application.
    static PlaybackState placeholderState(const QString& bundleIdentifier = {});
};

} // namespace tindral
