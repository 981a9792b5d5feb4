/*
 * Checks the path from raw bytes to a playback state in its separate steps. JsonLinesReader cuts
 * chunks into lines and yields an update for each line that decodes, NowPlayingUpdate::decode
 * checks the types of one object, and mergeNowPlayingUpdate combines an update with the last state
 * and a given current time. A bad line costs only itself, and a key left out stays distinct from
 * one with a value, because the merge treats the two differently. Time is passed in, so the
 * results do not depend on the clock.
 */
#include "media/NowPlayingUpdate.h"

#include <gtest/gtest.h>
#include <functional>

using namespace tindral;

namespace {

QByteArray line(const char* json)
{
    return QByteArray(json) + '\n';
}

// An update without a title shows as "-", which tells a line that decoded without one from a line
// that was dropped and adds nothing.
QStringList titles(const QList<NowPlayingUpdate>& updates)
{
    QStringList out;
    for (const NowPlayingUpdate& u : updates)
        out << u.payload.title.value_or(QStringLiteral("-"));
    return out;
}

} // namespace

TEST(JsonLinesReader, SplitsBufferedBytesIntoLines)
{
    const QByteArray a = line(R"({"payload":{"title":"A"}})");
    const QByteArray b = line(R"({"payload":{"title":"B"},"diff":true})");
    // An ordinary literal rather than a raw one, because the \x escapes have to become real UTF-8
    // bytes. The space and the quote after them also end the escapes, which would otherwise
    // swallow following hex digits.
    const QByteArray utf8 = line("{\"payload\":{\"title\":\"Caf\xc3\xa9 \xe2\x99\xab\"}}");
    struct Row {
        const char* what;
        QList<QByteArray> chunks;
        QStringList expected;   // titles after the last chunk, all chunks together
    };
    // Most bad lines are followed by a good one, so a row passes only if the bad line is dropped
    // and the reader carries on. The split character is cut after 0xc3, the first of its two
    // bytes: chunks have to be joined as bytes and decoded only once the line is complete. A null
    // title still yields an update, hence "-" and not an empty list.
    const Row rows[] = {
        {"two objects in one chunk", {a + b}, {"A", "B"}},
        {"one object over three chunks", {a.left(5), a.mid(5, 7), a.mid(12)}, {"A"}},
        {"no line feed yet", {a.left(a.size() - 1)}, {}},
        {"a character split across chunks", {utf8.left(utf8.indexOf('\xc3') + 1), utf8.mid(utf8.indexOf('\xc3') + 1)}, {QStringLiteral("Caf\u00e9 \u266b")}},
        {"empty lines between objects", {a + "\n\n  \n" + b}, {"A", "B"}},
        {"line without payload dropped, the next applied", {line(R"({"diff":true})") + b}, {"B"}},
        {"payload not an object", {line(R"({"payload":"x"})") + a}, {"A"}},
        {"wrong type of a key", {line(R"({"payload":{"title":3}})") + a}, {"A"}},
        {"fractional repeat mode", {line(R"({"payload":{"title":"X","repeatMode":2.5}})") + a}, {"A"}},
        {"diff not a boolean", {line(R"({"payload":{"title":"X"},"diff":"yes"})") + a}, {"A"}},
        {"broken JSON", {line(R"({"payload":{"title":"X")") + a}, {"A"}},
        {"invalid UTF-8 only drops its line", {line("{\"payload\":{\"title\":\"\xff\"}}") + a}, {"A"}},
        {"null counts as absent", {line(R"({"payload":{"title":null,"playing":null},"diff":null})")}, {"-"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new reader for each row, since it keeps an unfinished line between calls. The row
        // without a line feed would otherwise leave its bytes in front of the next row's first
        // chunk.
        JsonLinesReader reader;
        QList<NowPlayingUpdate> all;
        for (const QByteArray& c : r.chunks)
            all += reader.feed(c);
        EXPECT_EQ(titles(all), r.expected);
    }
}

TEST(JsonLinesReader, DropsAnOverLongLineUpToItsLineFeed)
{
    // The limit is 64 bytes. The long line has 225, while the good lines after it have fewer than
    // 30 and pass.
    JsonLinesReader reader(64);
    const QByteArray longLine = "{\"payload\":{\"title\":\"" + QByteArray(200, 'x') + "\"}}\n";
    // Over several chunks, the long line never reaches the decoder; the next one does.
    EXPECT_TRUE(reader.feed(longLine.left(50)).isEmpty());
    // 150 bytes of the line have now arrived, well over the limit, yet nothing is reported and the
    // buffer may not have grown past 64.
    EXPECT_TRUE(reader.feed(longLine.mid(50, 100)).isEmpty());
    EXPECT_LE(reader.bufferedBytes(), 64);
    // The remaining 75 bytes end with the line feed, where dropping has to stop: the good line in
    // the same chunk is still decoded.
    const auto after = reader.feed(longLine.mid(150) + line(R"({"payload":{"title":"ok"}})"));
    EXPECT_EQ(titles(after), QStringList{"ok"});
    // In one chunk too.
    EXPECT_EQ(titles(reader.feed(longLine + line(R"({"payload":{"title":"B"}})"))), QStringList{"B"});
}

TEST(NowPlayingUpdate, DecodesEveryKey)
{
    // Keys the decoder does not know, here "extra" and "unknown", are ignored at both levels
    // instead of refusing the line. Numbers may be whole or fractional for the duration, but modes
    // have to be whole.
    const auto u = NowPlayingUpdate::decode(
        R"({"diff":true,"extra":1,"payload":{"title":"T","artist":"A","album":"L","duration":200.5,"elapsedTime":3,
        "shuffleMode":3,"repeatMode":2,"artworkData":"aGk=","timestamp":"2026-01-01T09:00:00Z","playbackRate":1.5,
        "playing":true,"parentApplicationBundleIdentifier":"chromium","bundleIdentifier":"chromium-helper",
        "volume":0.25,"url":"https://example.org/","unknown":[1]}})");
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->isDiff());
    EXPECT_EQ(*u->payload.title, "T");
    EXPECT_EQ(*u->payload.duration, 200.5);
    EXPECT_EQ(*u->payload.shuffleMode, 3);
    EXPECT_EQ(*u->payload.repeatMode, 2);
    EXPECT_EQ(*u->payload.playing, true);
    EXPECT_EQ(*u->payload.volume, 0.25);
    EXPECT_EQ(*u->payload.url, "https://example.org/");
    // Types are not converted: a string is no mode, 1 is no boolean, and an array around the
    // object is no update. One wrong key refuses the whole line.
    EXPECT_FALSE(NowPlayingUpdate::decode(R"({"payload":{"shuffleMode":"1"}})"));
    EXPECT_FALSE(NowPlayingUpdate::decode(R"({"payload":{"playing":1}})"));
    EXPECT_FALSE(NowPlayingUpdate::decode(R"([{"payload":{}}])"));
    // 2.0 is accepted because the value counts, not the way it is written.
    EXPECT_TRUE(NowPlayingUpdate::decode(R"({"payload":{"repeatMode":2.0}})"));
    // Null is a key left out; a mode that is not a whole number a double holds exactly is refused.
    const auto nulls = NowPlayingUpdate::decode(R"({"diff":null,"payload":{"title":null,"shuffleMode":null}})");
    ASSERT_TRUE(nulls);
    // The optional itself is empty here, which is different from holding false.
    EXPECT_FALSE(nulls->diff);
    EXPECT_FALSE(nulls->payload.title);
    EXPECT_FALSE(nulls->payload.shuffleMode);
    EXPECT_FALSE(NowPlayingUpdate::decode(R"({"payload":{"repeatMode":2.5}})"));
    // 1e16 is a whole number, but it lies above 2^53, about 9.007e15, from where doubles no longer
    // hold every integer.
    EXPECT_FALSE(NowPlayingUpdate::decode(R"({"payload":{"repeatMode":1e16}})"));
}

TEST(NowPlayingUpdate, TimestampsAndArtwork)
{
    EXPECT_TRUE(parseAdapterTimestamp(QStringLiteral("2026-01-01T09:00:00Z")));
    // The offset is applied and not just accepted: 10:00 at +01:00 is 09:00 in UTC.
    EXPECT_EQ(parseAdapterTimestamp(QStringLiteral("2026-01-01T10:00:00+01:00"))->toUTC(),
              QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));
    // Refused for a fraction of a second, a missing zone, free text and an empty string. The merge
    // then falls back to another time.
    for (const char* bad : {"2026-01-01T09:00:00.250Z", "2026-01-01T09:00:00", "yesterday", ""})
        EXPECT_FALSE(parseAdapterTimestamp(QString::fromLatin1(bad))) << bad;

    // Whitespace around the text is trimmed before decoding.
    EXPECT_EQ(decodeArtwork(QStringLiteral("  aGk=\n")), QByteArray("hi"));
    // Blank text gives no artwork rather than empty artwork. The others fail for missing padding,
    // a character outside the alphabet, data after the padding, and padding alone.
    for (const char* bad : {"", "   ", "aGk", "a*k=", "aGk=aGk=x", "===="})
        EXPECT_FALSE(decodeArtwork(QString::fromLatin1(bad))) << bad;
}

namespace {

// The state the merges start from. Volume, shuffle and repeat differ from what a full line falls
// back to (0.5, false, off), so a test can tell a carried value from a default.
PlaybackState lastTrack()
{
    PlaybackState s;
    s.bundleIdentifier = QStringLiteral("mpv");
    s.isPlaying = true;
    s.title = QStringLiteral("Song");
    s.artist = QStringLiteral("Band");
    s.album = QStringLiteral("Record");
    s.currentTime = 10;
    s.duration = 200;
    s.playbackRate = 1.0;
    s.volume = 0.7;
    s.isShuffled = true;
    s.repeatMode = RepeatMode::all;
    s.lastUpdated = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    s.artwork = QByteArray("cover");
    return s;
}

// Four seconds after lastUpdated in lastTrack(), so at a rate of 1.0 a running position moves from
// 10 to 14.
const QDateTime kNow = QDateTime(QDate(2026, 1, 1), QTime(9, 0, 4), Qt::UTC);

// The JSON has to decode, as the update is dereferenced for the merge. The check is an EXPECT
// because a fatal assertion can only be used in a function that returns void.
PlaybackState merge(const char* json, const PlaybackState& last = lastTrack())
{
    const auto u = NowPlayingUpdate::decode(json);
    EXPECT_TRUE(u) << json;
    return mergeNowPlayingUpdate(*u, last, kNow);
}

} // namespace

TEST(NowPlayingMerge, DiffFullCarryOverAndNulls)
{
    struct Row {
        const char* what;
        const char* json;
        std::function<void(const PlaybackState&)> check;
    };
    // Each row merges into a fresh lastTrack(), so the order of the rows does not matter. A diff
    // keeps what it does not mention, apart from the artwork and a running position. A full line
    // starts from defaults, except that a paused one without a title takes over the last track. An
    // unusable timestamp counts as none: a full line then uses kNow, a diff the last moment.
    const Row rows[] = {
        {"diff with only a position keeps the track, takes the position, drops the artwork",
         R"({"diff":true,"payload":{"elapsedTime":42}})",
         [](const PlaybackState& s) {
             EXPECT_EQ(s.title, "Song");
             EXPECT_EQ(s.artist, "Band");
             EXPECT_EQ(s.album, "Record");
             EXPECT_EQ(s.duration, 200);
             EXPECT_EQ(s.bundleIdentifier, "mpv");
             EXPECT_EQ(s.volume, 0.7);
             // A position in the line is taken as it is; the four seconds since the last update
             // are not added.
             EXPECT_EQ(s.currentTime, 42);
             EXPECT_TRUE(s.isPlaying);
             EXPECT_FALSE(s.artwork);
             EXPECT_EQ(s.lastUpdated, lastTrack().lastUpdated);   // no timestamp: the last one
         }},
        {"diff without a position runs the position on from the last moment",
         R"({"diff":true,"payload":{"volume":0.2}})",
         [](const PlaybackState& s) {
             // 10 seconds plus 4 elapsed at rate 1.0. The last state was playing and the diff does
             // not say otherwise.
             EXPECT_DOUBLE_EQ(s.currentTime, 14);
             EXPECT_EQ(s.volume, 0.2);
         }},
        {"diff saying paused keeps the position", R"({"diff":true,"payload":{"playing":false}})",
         [](const PlaybackState& s) {
             // Stays at 10 and not 14, since a diff that says paused does not run the position on.
             EXPECT_EQ(s.currentTime, 10);
             EXPECT_FALSE(s.isPlaying);
         }},
        {"diff with a null title keeps the title", R"({"diff":true,"payload":{"title":null}})",
         [](const PlaybackState& s) { EXPECT_EQ(s.title, "Song"); }},
        {"full line paused without a title carries the last track over", R"({"payload":{"playing":false}})",
         [](const PlaybackState& s) {
             // Pausing can arrive as a line with no track data at all; without the carry-over the
             // title would vanish on pause.
             EXPECT_FALSE(s.isPlaying);
             EXPECT_EQ(s.title, "Song");
             EXPECT_EQ(s.artist, "Band");
             EXPECT_EQ(s.album, "Record");
             EXPECT_EQ(s.duration, 200);
             EXPECT_EQ(s.bundleIdentifier, "mpv");
             EXPECT_EQ(s.artwork, QByteArray("cover"));
             EXPECT_EQ(s.volume, 0.5);   // not carried: the full line's default
             EXPECT_FALSE(s.isShuffled);
             EXPECT_EQ(s.repeatMode, RepeatMode::off);
         }},
        {"full line playing without a title clears the track", R"({"payload":{"playing":true}})",
         [](const PlaybackState& s) {
             // Differs from the row above only in playing, which alone decides between keeping and
             // clearing the track.
             EXPECT_TRUE(s.isPlaying);
             EXPECT_EQ(s.title, "");
             EXPECT_EQ(s.artist, "");
             EXPECT_EQ(s.duration, 0);
             EXPECT_FALSE(s.artwork);
             EXPECT_EQ(s.currentTime, 10);   // the last position, above 0
             EXPECT_EQ(s.lastUpdated, kNow);
         }},
        {"full line replaces everything",
         R"({"payload":{"title":"New","playing":true,"duration":90,"elapsedTime":1,"timestamp":"2026-01-01T09:00:03Z",
            "parentApplicationBundleIdentifier":"","bundleIdentifier":"vlc","artworkData":"aGk="}})",
         [](const PlaybackState& s) {
             EXPECT_EQ(s.title, "New");
             // The line has a title, so the missing artist becomes empty and "Band" is not carried
             // over.
             EXPECT_EQ(s.artist, "");
             EXPECT_EQ(s.bundleIdentifier, "");   // a present parent wins, even empty
             EXPECT_EQ(s.duration, 90);
             EXPECT_EQ(s.artwork, QByteArray("hi"));
             // The line's own timestamp wins over kNow, which is one second later.
             EXPECT_EQ(s.lastUpdated, QDateTime(QDate(2026, 1, 1), QTime(9, 0, 3), Qt::UTC));
         }},
        {"fractional timestamp falls back to the current time on a full line",
         R"({"payload":{"title":"T","timestamp":"2026-01-01T09:00:03.5Z"}})",
         [](const PlaybackState& s) { EXPECT_EQ(s.lastUpdated, kNow); }},
        {"fractional timestamp falls back to the last moment on a diff",
         R"({"diff":true,"payload":{"timestamp":"2026-01-01T09:00:03.5Z","elapsedTime":1}})",
         [](const PlaybackState& s) { EXPECT_EQ(s.lastUpdated, lastTrack().lastUpdated); }},
        {"negative length and position become 0", R"({"payload":{"title":"T","duration":-5,"elapsedTime":-3}})",
         [](const PlaybackState& s) {
             EXPECT_EQ(s.duration, 0);
             EXPECT_EQ(s.currentTime, 0);
         }},
        {"undecodable artwork is none", R"({"payload":{"title":"T","artworkData":"***"}})",
         [](const PlaybackState& s) { EXPECT_FALSE(s.artwork); }},
    };
    for (const Row& r : rows) {
        // Names the row in a failure message, which the checks inside the shared lambdas could not
        // do themselves.
        SCOPED_TRACE(r.what);
        r.check(merge(r.json));
    }
}

TEST(NowPlayingMerge, ShuffleAndRepeatModes)
{
    struct Row {
        int raw;
        RepeatMode repeat;
        bool shuffled;
    };
    // One raw number is used for both modes. For repeat, 2 is one, 3 is all, and the rest,
    // including the unknown 7, is off. For shuffle, 1 is the only value here that means off, so 0
    // and 7 count as shuffled.
    const Row rows[] = {{0, RepeatMode::off, true}, {1, RepeatMode::off, false}, {2, RepeatMode::one, true},
                        {3, RepeatMode::all, true}, {7, RepeatMode::off, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.raw);
        // Both %1 markers are filled by the single arg() call.
        const QByteArray json = QStringLiteral(R"({"payload":{"title":"T","repeatMode":%1,"shuffleMode":%1}})")
                                    .arg(r.raw)
                                    .toUtf8();
        // The last state has repeat all and shuffle on, so the off and false results show that a
        // full line sets both modes itself.
        const PlaybackState s = merge(json.constData());
        EXPECT_EQ(s.repeatMode, r.repeat);
        EXPECT_EQ(s.isShuffled, r.shuffled);
    }
}
