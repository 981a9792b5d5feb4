/*
 * Checks the lyrics code in three stages: parsing time-tagged text, building the search address,
 * and turning a service's answer into the plain text and the timed lines. The fetcher tests swap
 * the network for a transport that only stores each request's callback, so a test chooses when and
 * in which order answers arrive. The last test leaves the transport unset and lets real HTTP reach
 * a loopback server. A fetch sends a request only while the lyrics setting is on, so the tests
 * switch it on in the settings store first.
 */
#include "TestSupport.h"

#include "media/Lyrics.h"
#include "media/MediaSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

using namespace tindral;

// ---- LRC parsing ---------------------------------------------------------------------------

struct LrcCase {
    const char* name;
    QString text;
    // In ascending order of time, whatever order the text has; lines with equal times keep their
    // order from the text.
    QList<LyricLine> expected;
};

TEST(LyricsParse, Table)
{
    // The digits after the point are a count of hundredths, not a decimal fraction: "12.5" is 12 s
    // and 5 hundredths, 12.05, while "12.50" is 12.5. Minutes count 60 s each, so "1:02" is 62.0.
    const QList<LrcCase> cases{
        {"fraction in hundredths", QStringLiteral("[00:12.5]a\n[00:12.50]b"), {{12.05, "a"}, {12.5, "b"}}},
        {"one-digit minutes, no fraction", QStringLiteral("[1:02]x"), {{62.0, "x"}}},
        {"bare tag skipped, sorted", QStringLiteral("[00:01.00]a\n[00:00.50]b\n[00:02.00]"), {{0.5, "b"}, {1.0, "a"}}},
        {"stable for equal times", QStringLiteral("[00:03.00]first\n[00:01.00]x\n[00:03.00]second"),
         {{1.0, "x"}, {3.0, "first"}, {3.0, "second"}}},
        {"spaces and tabs trimmed", QStringLiteral("[00:04.00] \t words \t"), {{4.0, "words"}}},
        {"further tags stay text", QStringLiteral("[00:05.00][00:06.00]again"), {{5.0, "[00:06.00]again"}}},
        {"untagged and empty lines skipped", QStringLiteral("plain\n\n[ar:Someone]\n[00:07.00]y"), {{7.0, "y"}}},
        {"three-digit minutes do not match at start", QStringLiteral("[100:00.00]z"), {}},
    };
    for (const auto& c : cases) {
        const auto got = lyrics::parseSyncedLyrics(c.text);
        // Stops the test on a mismatch, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (int i = 0; i < got.size(); ++i) {
            // A tolerance is needed because a time such as 12.05 has no exact binary form.
            EXPECT_NEAR(got[i].time, c.expected[i].time, 1e-9) << c.name;
            EXPECT_EQ(got[i].text, c.expected[i].text) << c.name;
        }
    }
}

// ---- the search address --------------------------------------------------------------------

TEST(LyricsQuery, EachValueIsOneComponent)
{
    // The wanted values are what the service reads after decoding. They differ from the input
    // where accents are folded ("Café" to "Cafe") and where U+FFFD is dropped.
    struct Case {
        QString title, artist, wantTitle, wantArtist;
    };
    const QList<Case> cases{
        {"The Boxer", "Simon & Garfunkel", "The Boxer", "Simon & Garfunkel"},
        {"C++", "a=b", "C++", "a=b"},
        {"Café", "Beyoncé", "Cafe", "Beyonce"},
        {"x#y?z", "50% off", "x#y?z", "50% off"},
        {QStringLiteral("A\uFFFDB"), "c", "AB", "c"},
    };
    for (const auto& c : cases) {
        const QUrl url = lyrics::searchUrl(QStringLiteral("lrclib.net"), c.title, c.artist);
        ASSERT_TRUE(url.isValid()) << c.title.toStdString();
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_EQ(url.path(), "/api/search");
        const QUrlQuery q(url);
        // An unescaped "&" in "Simon & Garfunkel" would split the artist in two and give three
        // items here.
        ASSERT_EQ(q.queryItems().size(), 2) << c.title.toStdString();
        EXPECT_EQ(q.queryItems()[0].first, "track_name");
        EXPECT_EQ(q.queryItemValue("track_name", QUrl::FullyDecoded), c.wantTitle);
        EXPECT_EQ(q.queryItemValue("artist_name", QUrl::FullyDecoded), c.wantArtist);
        // Many servers read a bare plus in a query as a space, so "C++" has to travel as "C%2B%2B"
        // and a space as "%20".
        EXPECT_FALSE(url.toEncoded().contains('+')) << c.title.toStdString();
    }
}

// ---- fetching ------------------------------------------------------------------------------

class LyricsFetcherTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        write(keys::enableLyrics, true);
        LyricsFetcher::Options o;
        // Nothing is answered here: the address and its callback are appended together, so the
        // same index names one request in both lists.
        o.transport = [this](const QUrl& url, std::function<void(const LyricsFetcher::Reply&)> done) {
            urls << url;
            pending << done;
        };
        // An identifier missing from the table means the player has no lyrics of its own; one
        // present is returned even when its text is blank.
        o.playerLyrics = [this](const QString& id) -> std::optional<QString> {
            if (own.contains(id))
                return own.value(id);
            return std::nullopt;
        };
        fetcher = std::make_unique<LyricsFetcher>(o);
    }
    // Runs the stored callback directly, so the fetcher's fields can be checked on the next line
    // without an event loop. Entries are never removed, so index is the request's place in order
    // of sending and must be below the list's size.
    void answer(int index, int status, const QByteArray& body, bool transportError = false)
    {
        LyricsFetcher::Reply r;
        r.status = status;
        r.body = body;
        r.transportError = transportError;
        pending[index](r);
    }
    QList<QUrl> urls;
    QList<std::function<void(const LyricsFetcher::Reply&)>> pending;
    QHash<QString, QString> own;
    // Declared last and so destroyed first, before the lists that its transport and player
    // callbacks reach through this fixture.
    std::unique_ptr<LyricsFetcher> fetcher;
};

TEST_F(LyricsFetcherTest, AnswersSetTheFields)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool transportError;
        QString current;
        int synced;   // -1: keeps the earlier lines
    };
    // A 404 and a failed transport both leave the text empty, but only the 404 keeps the earlier
    // timed lines. When the plain text is blank, the synced text is shown as received, tags
    // included, and is parsed into lines as well.
    const QList<Case> cases{
        {"plain first", 200, R"([{"plainLyrics":" la la ","syncedLyrics":"[00:01.00]la"}])", false, "la la", 1},
        {"white plain falls back to synced", 200, R"([{"plainLyrics":"  ","syncedLyrics":"[00:01.00]a\n[00:02.00]b"}])", false,
         "[00:01.00]a\n[00:02.00]b", 2},
        {"non-string counts as absent", 200, R"([{"plainLyrics":5,"syncedLyrics":null}])", false, "", 0},
        {"only the first element", 200, R"([{},{"plainLyrics":"no"}])", false, "", 0},
        {"empty array", 200, "[]", false, "", 0},
        {"not JSON", 200, "<html>", false, "", 0},
        {"array of non-objects", 200, "[1,2]", false, "", 0},
        {"404 keeps synced", 404, "", false, "", -1},
        {"transport error clears", 0, "", true, "", 0},
    };
    for (const auto& c : cases) {
        // Earlier lines to see what each answer does to them.
        fetcher->fetchLyrics("mpv", "Seed", "S");
        // Each case sends two requests, so the newest is always the last: the first case answers 0
        // and then 1, the second 2 and then 3.
        answer(int(pending.size()) - 1, 200, R"([{"syncedLyrics":"[00:09.00]seed"}])");
        ASSERT_EQ(fetcher->syncedLyrics().size(), 1);

        fetcher->fetchLyrics("mpv", QString::fromLatin1(c.name), "Artist");
        EXPECT_TRUE(fetcher->isFetchingLyrics()) << c.name;
        // The old text goes as soon as the new request starts, before its answer arrives.
        EXPECT_EQ(fetcher->currentLyrics(), "") << c.name;
        answer(int(pending.size()) - 1, c.status, c.body, c.transportError);
        EXPECT_FALSE(fetcher->isFetchingLyrics()) << c.name;
        EXPECT_EQ(fetcher->currentLyrics(), c.current) << c.name;
        if (c.synced < 0) {
            ASSERT_EQ(fetcher->syncedLyrics().size(), 1) << c.name;
            // The count alone could not tell a kept line from a newly parsed one, so the text is
            // compared too.
            EXPECT_EQ(fetcher->syncedLyrics()[0].text, "seed") << c.name;
        } else {
            EXPECT_EQ(fetcher->syncedLyrics().size(), c.synced) << c.name;
        }
    }
}

TEST_F(LyricsFetcherTest, AnEarlierTracksAnswerArrivingLateIsDropped)
{
    fetcher->fetchLyrics("mpv", "First", "A");
    fetcher->fetchLyrics("mpv", "Second", "B");
    ASSERT_EQ(pending.size(), 2);
    answer(1, 200, R"([{"plainLyrics":"second words"}])");
    // The late answer carries both kinds of lyrics, so accepting either part of it would show in
    // the checks below.
    answer(0, 200, R"([{"plainLyrics":"first words","syncedLyrics":"[00:01.00]first"}])");
    EXPECT_EQ(fetcher->currentLyrics(), "second words");
    EXPECT_TRUE(fetcher->syncedLyrics().isEmpty());
    EXPECT_FALSE(fetcher->isFetchingLyrics());
}

TEST_F(LyricsFetcherTest, ThePlayersOwnLyricsComeFirst)
{
    own.insert("rhythmbox", "  own words \n");
    fetcher->fetchLyrics("rhythmbox", "Song", "A");
    // The player's own words are taken inside the call itself, without a request.
    EXPECT_TRUE(urls.isEmpty());
    EXPECT_EQ(fetcher->currentLyrics(), "own words");
    EXPECT_FALSE(fetcher->isFetchingLyrics());

    own.insert("rhythmbox", "   ");   // only white space: the service is asked
    fetcher->fetchLyrics("rhythmbox", "Song", "A");
    EXPECT_EQ(urls.size(), 1);
    EXPECT_TRUE(fetcher->isFetchingLyrics());
}

TEST_F(LyricsFetcherTest, OffOrUntitledEmptiesTheTextButKeepsTheLines)
{
    fetcher->fetchLyrics("mpv", "Song", "A");
    answer(0, 200, R"([{"syncedLyrics":"[00:01.00]line"}])");
    write(keys::enableLyrics, false);
    fetcher->fetchLyrics("mpv", "Next", "A");
    EXPECT_EQ(fetcher->currentLyrics(), "");
    EXPECT_EQ(fetcher->syncedLyrics().size(), 1);
    write(keys::enableLyrics, true);
    fetcher->fetchLyrics("mpv", "", "A");
    // Still the one request for "Song": neither the fetch with the setting off nor the one with an
    // empty title sent another.
    EXPECT_EQ(urls.size(), 1);
    EXPECT_FALSE(fetcher->isFetchingLyrics());
}

// The real HTTP client against a loopback server: the raw request line shows what the
// service receives.
TEST(LyricsHttp, TitlesWithQuerySignsReachTheServiceIntact)
{
    SettingsStore store;
    SettingsStore::setShared(&store);
    write(keys::enableLyrics, true);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray requestLine;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [&, s] {
            const QByteArray data = s->readAll();
            requestLine = data.left(data.indexOf("\r\n"));
            const QByteArray body = R"([{"plainLyrics":"words"}])";
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
            s->disconnectFromHost();
        });
    });
    LyricsFetcher::Options o;
    // A host given with its scheme is used as it stands, whereas the bare host in the address test
    // gets https.
    o.host = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    o.playerLyrics = [](const QString&) { return std::nullopt; };
    LyricsFetcher fetcher(o);
    fetcher.fetchLyrics("mpv", "C++", "Simon & Garfunkel");
    QElapsedTimer t;
    t.start();
    // Server and client share this thread, so events must be run here for either to progress; the
    // time limit keeps a lost answer from hanging the test.
    while (fetcher.isFetchingLyrics() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The store is a local variable, so the shared pointer is cleared before it goes out of scope.
    SettingsStore::setShared(nullptr);
    EXPECT_EQ(requestLine, "GET /api/search?track_name=C%2B%2B&artist_name=Simon%20%26%20Garfunkel HTTP/1.1");
    EXPECT_EQ(fetcher.currentLyrics(), "words");
}
