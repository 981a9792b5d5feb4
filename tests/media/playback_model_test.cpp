/*
 * Pins down the value rules of PlaybackState: which fields equality looks at, which raw numbers
 * name a repeat mode, and what the placeholder holds. The equality checks begin from two identical
 * filled-in tracks and change one thing at a time, so a differing result can be blamed on that one
 * change.
 */
#include "media/PlaybackState.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>

using namespace tindral;

namespace {

// The moment is a fixed date rather than the current time, so two calls give identical states. The
// artwork's length is passed explicitly, and the artwork is present, which the rows that edit or
// reset it rely on.
PlaybackState track()
{
    PlaybackState s;
    s.bundleIdentifier = QStringLiteral("mpv");
    s.isPlaying = true;
    s.title = QStringLiteral("Song");
    s.artist = QStringLiteral("Band");
    s.album = QStringLiteral("Record");
    s.currentTime = 12;
    s.duration = 200;
    s.artwork = QByteArray("\x89PNG", 4);
    s.lastUpdated = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    return s;
}

} // namespace

TEST(PlaybackState, EqualityComparesEveryFieldButRateMomentAndVolume)
{
    struct Row {
        const char* what;
        std::function<void(PlaybackState&)> change;
        bool equal;
    };
    // Each row edits a fresh copy. The first four must stay equal to the untouched track, so a
    // state that differs in volume, moment or rate alone counts as no change.
    const Row rows[] = {
        {"nothing", [](PlaybackState&) {}, true},
        {"volume only", [](PlaybackState& s) { s.volume = 0.1; }, true},
        {"moment only", [](PlaybackState& s) { s.lastUpdated = s.lastUpdated.addSecs(30); }, true},
        {"rate only", [](PlaybackState& s) { s.playbackRate = 2; }, true},
        {"application", [](PlaybackState& s) { s.bundleIdentifier = QStringLiteral("vlc"); }, false},
        {"playing", [](PlaybackState& s) { s.isPlaying = false; }, false},
        {"title", [](PlaybackState& s) { s.title = QStringLiteral("Other"); }, false},
        {"artist", [](PlaybackState& s) { s.artist.clear(); }, false},
        {"album", [](PlaybackState& s) { s.album = QStringLiteral("B-sides"); }, false},
        {"position", [](PlaybackState& s) { s.currentTime = 13; }, false},
        {"length", [](PlaybackState& s) { s.duration = 201; }, false},
        {"shuffle", [](PlaybackState& s) { s.isShuffled = true; }, false},
        {"repeat", [](PlaybackState& s) { s.repeatMode = RepeatMode::all; }, false},
        {"artwork bytes", [](PlaybackState& s) { s.artwork = QByteArray("\x89PNH", 4); }, false},
        {"artwork length", [](PlaybackState& s) { s.artwork->append('x'); }, false},
        {"artwork gone", [](PlaybackState& s) { s.artwork.reset(); }, false},
        {"favourite", [](PlaybackState& s) { s.isFavorite = true; }, false},
        {"preview", [](PlaybackState& s) { s.isPreview = true; }, false},
        {"composed and decomposed é", [](PlaybackState& s) { s.title = QStringLiteral("Caf\u00e9"); }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PlaybackState a = track();
        PlaybackState b = track();
        r.change(b);
        EXPECT_EQ(a == b, r.equal);
        // The comparison is repeated with the sides swapped, so a rule that looks at one operand
        // only would show up.
        EXPECT_EQ(b == a, r.equal);
    }

    // Texts compare by canonical equivalence: a precomposed é equals e + combining accent.
    PlaybackState a = track(), b = track();
    // This title has four UTF-16 units and the one below has five, so a plain QString comparison
    // would call them different.
    a.title = QStringLiteral("Caf\u00e9");
    b.title = QStringLiteral("Cafe\u0301");
    EXPECT_EQ(a, b);
    // Two absent artworks are equal; NaN equals nothing, not even itself.
    a = track(), b = track();
    a.artwork.reset();
    b.artwork.reset();
    EXPECT_EQ(a, b);
    a.currentTime = b.currentTime = std::nan("");
    EXPECT_NE(a, b);
    // A shortcut in the comparison that returned true for the same object would fail here.
    EXPECT_NE(a, a);
}

TEST(PlaybackState, RepeatModeRawValuesStartAtOne)
{
    struct Row {
        qint64 raw;
        std::optional<RepeatMode> mode;
    };
    // 0 and 4 lie just outside the valid range of 1 to 3 and must give no mode rather than the
    // nearest one.
    const Row rows[] = {{0, std::nullopt}, {1, RepeatMode::off}, {2, RepeatMode::one}, {3, RepeatMode::all},
                        {4, std::nullopt}, {-1, std::nullopt}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(repeatModeFromRaw(r.raw), r.mode);
        // Valid numbers must also survive the way back, for example 2 to one and one to 2.
        if (r.mode)
            EXPECT_EQ(rawValue(*r.mode), r.raw);
    }
}

TEST(PlaybackState, PlaceholderTrack)
{
    const PlaybackState s = PlaybackState::placeholderState();
    EXPECT_EQ(s.title, "I'm Handsome");
    EXPECT_EQ(s.artist, "Me");
    EXPECT_EQ(s.album, "Self Love");
    EXPECT_FALSE(s.isPlaying);
    EXPECT_EQ(s.volume, 0.5);
    EXPECT_EQ(s.repeatMode, RepeatMode::off);
    // A moment before 1970 makes the placeholder older than any present-day update.
    EXPECT_LT(s.lastUpdated, QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
}
