/*
 * Converts raw repeat numbers, compares playback states and builds the placeholder state.
 */
#include "PlaybackState.h"

namespace tindral {

std::optional<RepeatMode> repeatModeFromRaw(qint64 raw)
{
    switch (raw) {
    case 1:
        return RepeatMode::off;
    case 2:
        return RepeatMode::one;
    case 3:
        return RepeatMode::all;
    default:
        // 0 or 4 is no mode; the caller picks the fallback.
        return std::nullopt;
    }
}

namespace {

bool sameText(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    // An accented letter may be one code point or a letter plus a combining mark; decomposing both
    // makes them equal. Identical texts skip this cost.
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

} // namespace

bool PlaybackState::operator==(const PlaybackState& o) const
{
    return sameText(bundleIdentifier, o.bundleIdentifier) && isPlaying == o.isPlaying && sameText(title, o.title) &&
           sameText(artist, o.artist) && sameText(album, o.album) && currentTime == o.currentTime &&
           duration == o.duration && isShuffled == o.isShuffled && repeatMode == o.repeatMode &&
           artwork.has_value() == o.artwork.has_value() && (!artwork || *artwork == *o.artwork) &&
           isFavorite == o.isFavorite && isPreview == o.isPreview;
}

PlaybackState PlaybackState::placeholderState(const QString& bundleIdentifier)
{
    PlaybackState s;
    s.bundleIdentifier = bundleIdentifier;
    s.title = placeholder::title;
    s.artist = placeholder::artist;
    s.album = placeholder::album;
    s.lastUpdated = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);   // the distant past
    return s;
}

} // namespace tindral
