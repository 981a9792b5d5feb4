/*
 * Tests the YouTube Music client, its token manager, its message parsing and its controller
 * against a small HTTP and WebSocket server on loopback. The server records what it receives and
 * answers from a table by path, so a test sets the answers, acts, waits and then examines the
 * records. Two kinds of time are in play: network traffic needs the real event loop, while delays
 * and back-off run on the fixture's virtual clock, which a test must move itself. Parsing tests
 * need neither.
 */
#include "TestSupport.h"
#include "platform/ApplicationEvents.h"

#include "media/YouTubeMusicClient.h"
#include "media/YouTubeMusicController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace tindral;

namespace {

// Polls the condition while turning the event loop and gives up once ms of real time have passed.
// The condition is tested first, so one that already holds returns at once. The virtual clock is
// not moved here; a test that needs that does it inside its condition.
bool waitUntil(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The desktop application's local interface on loopback: REST answers by path, and the
// player's WebSocket on the same port.
class FakeYouTubeMusic : public QObject {
public:
    struct Request {
        QString method, path;
        QHash<QByteArray, QByteArray> headers;   // lower-case names
        QByteArray body;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
    };
    // Complete requests in order of arrival, with WebSocket handshakes among them.
    QList<Request> requests;
    QHash<QString, Answer> answers;   // by path
    bool hold = false;                // answers wait for release()
    // Answers held back together with the sockets they belong to, in order of arrival.
    QList<std::pair<QTcpSocket*, Answer>> held;
    // Entries are not removed when a connection closes, so the size tells how many sockets were
    // ever accepted.
    QList<QWebSocket*> sockets;
    QList<double> authTimes;          // virtual time of each authorisation request

    FakeYouTubeMusic() : ws(QStringLiteral("fake"), QWebSocketServer::NonSecureMode)
    {
        // The defaults describe a working application: a token, a playing song and a liked track.
        // Tests replace single entries to make a step fail.
        answers.insert("/auth/Tindral", {200, R"({"accessToken":"secret-token-123"})"});
        answers.insert("/api/v1/song", {200, R"({"isPaused":false,"title":"Song","artist":"Band"})"});
        answers.insert("/api/v1/like-state", {200, R"({"state":"LIKE"})"});
        // No port is given, so the system picks a free one and base() reports it.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* s = server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        });
        // This server does not listen on a port of its own. It gets its sockets from onData, once
        // a request turns out to be a handshake.
        connect(&ws, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* s = ws.nextPendingConnection())
                sockets << s;
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    int count(const QString& path) const
    {
        return int(std::count_if(requests.begin(), requests.end(), [&](const Request& r) { return r.path == path; }));
    }
    void release()
    {
        // The list is emptied before the replies go out, so an answer cannot be sent twice. The
        // hold flag is left as it is; the caller clears it if later requests are to be answered at
        // once.
        for (auto& [s, a] : std::exchange(held, {}))
            reply(s, a);
    }
    QTcpServer server;
    QWebSocketServer ws;

private:
    void onData(QTcpSocket* s)
    {
        // Peeking leaves the bytes in the socket. A request that arrives in pieces is looked at
        // again from its start on the next readyRead.
        const QByteArray data = s->peek(s->bytesAvailable());
        if (data.startsWith("GET /api/v1/ws")) {
            // From here on the socket belongs to the WebSocket server, which must read the
            // handshake itself. The bytes are therefore left unread and this object stops
            // listening to the socket.
            disconnect(s, nullptr, this, nullptr);
            Request r{"GET", "/api/v1/ws", {}, {}};
            for (const QByteArray& line : data.split('\n').mid(1)) {
                const int c = line.indexOf(':');
                if (c > 0)
                    r.headers.insert(line.left(c).trimmed().toLower(), line.mid(c + 1).trimmed());
            }
            requests << r;
            ws.handleConnection(s);
            return;
        }
        const int end = data.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request r;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes below.
        const QList<QByteArray> lines = data.left(end).split('\n');
        const QList<QByteArray> first = lines[0].trimmed().split(' ');
        r.method = QString::fromLatin1(first.value(0));
        r.path = QString::fromLatin1(first.value(1));
        for (const QByteArray& line : lines.mid(1)) {
            const int c = line.indexOf(':');
            if (c > 0)
                r.headers.insert(line.left(c).trimmed().toLower(), line.mid(c + 1).trimmed());
        }
        const int length = r.headers.value("content-length", "0").toInt();
        // The body may come later than the headers. With the headers ending at 120 and a body of
        // 13 bytes, nothing is recorded until 120 + 4 + 13 = 137 bytes are there.
        if (data.size() < end + 4 + length)
            return;
        // Only this request's bytes are taken, so the connection can carry another one afterwards.
        s->read(end + 4 + length);
        r.body = data.mid(end + 4, length);
        requests << r;
        // Taken from the virtual clock, because the back-off test measures the gaps between
        // attempts in that time.
        if (r.path == "/auth/Tindral")
            authTimes << Scheduler::shared().continuousNow();
        // A path without an entry gets 204 and no body, which the client counts as success. Plain
        // commands therefore need no entry.
        const Answer a = answers.value(r.path, Answer{204, {}});
        if (hold)
            held.append({s, a});
        else
            reply(s, a);
    }
    static void reply(QTcpSocket* s, const Answer& a)
    {
        // The connection stays open after the answer, so Content-Length is what tells the client
        // where the body ends.
        s->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                 "\r\nContent-Type: application/json\r\n\r\n" + a.body);
    }
};

} // namespace

class YouTubeMusicTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The shared object must be in place before a test creates a controller, and TearDown
        // clears it before this fixture's member is destroyed.
        ApplicationEvents::setShared(&applicationEvents);
    }
    void TearDown() override
    {
        ApplicationEvents::setShared(nullptr);
        ShellFixture::TearDown();
    }
    // Every test gets its own server, so counts and records start from nothing.
    FakeYouTubeMusic app;
    ApplicationEvents applicationEvents;   // the session's starts and quits, told by the test
};

// ---- authorisation --------------------------------------------------------------------------

TEST_F(YouTubeMusicTest, TenConcurrentCallersCauseOneAuthorisation)
{
    YouTubeMusicHttpClient client(app.base());
    YouTubeMusicAuthManager auth(&client);
    QStringList tokens;
    // All ten calls are made before the event loop turns, so the first request cannot have been
    // answered when the others join it.
    for (int i = 0; i < 10; ++i)
        auth.getToken([&](std::optional<YouTubeMusicError> e, const QString& t) { tokens << (e ? "error" : t); });
    ASSERT_TRUE(waitUntil([&] { return tokens.size() == 10; }));
    EXPECT_EQ(app.count("/auth/Tindral"), 1);
    EXPECT_EQ(tokens, QStringList(10, "secret-token-123"));
    EXPECT_EQ(app.requests[0].method, "POST");
    // This request is what obtains the token, so it has none to send.
    EXPECT_FALSE(app.requests[0].headers.contains("authorization"));

    // Held: no request. Invalidated: a new one.
    tokens.clear();
    auth.getToken([&](std::optional<YouTubeMusicError>, const QString& t) { tokens << t; });
    ASSERT_TRUE(waitUntil([&] { return tokens.size() == 1; }));
    EXPECT_EQ(app.count("/auth/Tindral"), 1);
    auth.invalidateToken();
    auth.getToken([&](std::optional<YouTubeMusicError>, const QString& t) { tokens << t; });
    ASSERT_TRUE(waitUntil([&] { return tokens.size() == 2; }));
    EXPECT_EQ(app.count("/auth/Tindral"), 2);
}

TEST_F(YouTubeMusicTest, AFailedAuthorisationIsNotCached)
{
    app.answers.insert("/auth/Tindral", {500, {}});
    YouTubeMusicHttpClient client(app.base());
    YouTubeMusicAuthManager auth(&client);
    QStringList results;
    auto record = [&](std::optional<YouTubeMusicError> e, const QString& t) { results << (e ? e->description() : t); };
    auth.getToken(record);
    // The second call joins the first one's request, and both callers must hear of its failure.
    // With the later retry that makes two requests for three calls, which the last line checks.
    auth.getToken(record);
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (QStringList{"HTTP error: 500", "HTTP error: 500"}));
    app.answers.insert("/auth/Tindral", {200, R"({"accessToken":"t2"})"});
    auth.getToken(record);
    ASSERT_TRUE(waitUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(results.last(), "t2");
    EXPECT_EQ(app.count("/auth/Tindral"), 2);
}

TEST_F(YouTubeMusicTest, ACancelledAuthorisationKeepsNoTokenAndLeavesTheNewOneAlone)
{
    // Holding the answer keeps the first authorisation under way while it is cancelled.
    app.hold = true;
    YouTubeMusicHttpClient client(app.base());
    YouTubeMusicAuthManager auth(&client);
    QStringList results;
    auto record = [&](std::optional<YouTubeMusicError> e, const QString& t) {
        results << (e ? (e->kind == YouTubeMusicError::Kind::cancelled ? QString("cancelled") : e->description()) : t);
    };
    auth.getToken(record);
    ASSERT_TRUE(waitUntil([&] { return app.held.size() == 1; }));
    auth.invalidateToken();
    // Checked without turning the event loop: the waiting caller is told during invalidateToken
    // itself.
    EXPECT_EQ(results, QStringList{"cancelled"});
    auth.getToken(record);   // a newer authorisation
    ASSERT_TRUE(waitUntil([&] { return app.held.size() >= 1 && app.count("/auth/Tindral") == 2; }));
    app.hold = false;
    // Answers held for either request go out now. Only the newer one may produce a result and a
    // token, so the total is two results, not three.
    app.release();
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results.last(), "secret-token-123");
    EXPECT_TRUE(auth.hasToken());
}

// ---- HTTP ----------------------------------------------------------------------------------

TEST_F(YouTubeMusicTest, StatusTable)
{
    struct Case {
        int status;
        QString expected;   // empty: success
    };
    // Every status from 200 to 299 tried here is a success, and 401 and 403 share one message. A
    // redirect such as 302 is reported as an error and not followed.
    const QList<Case> cases{{204, ""}, {200, ""}, {299, ""}, {401, "Authentication required"},
                            {403, "Authentication required"}, {404, "HTTP error: 404"}, {500, "HTTP error: 500"},
                            {302, "HTTP error: 302"}};
    YouTubeMusicHttpClient client(app.base());
    for (const auto& c : cases) {
        app.answers.insert("/api/v1/next", {c.status, {}});
        // An unset value means that the callback has not run yet, which an empty text, the sign of
        // success, could not express.
        std::optional<QString> result;
        client.request("/next", "POST", std::nullopt, "tok",
                       [&](std::optional<YouTubeMusicError> e, const QByteArray&) { result = e ? e->description() : ""; });
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); })) << c.status;
        EXPECT_EQ(*result, c.expected) << c.status;
    }
}

TEST_F(YouTubeMusicTest, ExactRequestBodiesAndHeaders)
{
    YouTubeMusicController::Options o;
    o.configuration.baseURL = app.base();
    o.isRunning = [](const QString&) { return false; };   // no socket, no lifecycle work
    o.launch = [](const QString&) {};
    YouTubeMusicController controller(o);
    struct Case {
        std::function<void(YouTubeMusicController&, MediaControllerProtocol::Done)> command;
        QString path;
        QByteArray body;
    };
    // Volume is given from 0 to 1 and sent as a whole percentage. Values outside are limited, so
    // 1.7 becomes 100 and -0.2 becomes 0, and 0.505 comes out as 50 rather than 51. Commands
    // without a value send an empty body.
    const QList<Case> cases{
        {[](auto& c, auto d) { c.setVolume(1.7, d); }, "/api/v1/volume", R"({"volume":100})"},
        {[](auto& c, auto d) { c.setVolume(-0.2, d); }, "/api/v1/volume", R"({"volume":0})"},
        {[](auto& c, auto d) { c.setVolume(0.505, d); }, "/api/v1/volume", R"({"volume":50})"},
        {[](auto& c, auto d) { c.seek(12.5, d); }, "/api/v1/seek-to", R"({"seconds":12.5})"},
        {[](auto& c, auto d) { c.nextTrack(d); }, "/api/v1/next", ""},
        {[](auto& c, auto d) { c.previousTrack(d); }, "/api/v1/previous", ""},
        {[](auto& c, auto d) { c.togglePlay(d); }, "/api/v1/toggle-play", ""},
    };
    for (const auto& c : cases) {
        app.requests.clear();
        bool done = false;
        c.command(controller, [&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return app.count(c.path) == 1; })) << c.path.toStdString();
        // Searched by path, since the authorisation can be recorded ahead of the command.
        const auto& r = *std::find_if(app.requests.begin(), app.requests.end(), [&](auto& x) { return x.path == c.path; });
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.body, c.body) << c.path.toStdString();
        EXPECT_EQ(r.headers.value("authorization"), "Bearer secret-token-123");
        // The content type must be there exactly when there is a body.
        EXPECT_EQ(r.headers.contains("content-type"), !c.body.isEmpty()) << c.path.toStdString();
        if (!c.body.isEmpty())
            EXPECT_EQ(r.headers.value("content-type"), "application/json");
        // The refresh 0.1 s after the command's answer.
        ASSERT_TRUE(waitUntil([&] {
            // Each poll moves the virtual clock a little and then lets the network run, since the
            // refresh needs both. The callback holds a reference to done, so this turn of the loop
            // must not end before it has run.
            clock.advance(0.05);
            return done;
        }));
    }
}

TEST_F(YouTubeMusicTest, PlainHttpOnlyToThisMachine)
{
    struct Case {
        QString base;
        bool safe;
    };
    // Plain HTTP is accepted for the three loopback spellings only, HTTPS for a remote host as
    // well. Another scheme is refused even on loopback.
    for (const auto& c : QList<Case>{{"http://127.0.0.1:26538", true}, {"http://localhost:26538", true},
                                     {"http://[::1]:26538", true}, {"https://music.example:26538", true},
                                     {"http://192.0.2.1:26538", false}, {"http://music.example:26538", false},
                                     {"ftp://127.0.0.1", false}, {"not a url", false}})
        EXPECT_EQ(YouTubeMusicHttpClient::isSafeBaseUrl(c.base), c.safe) << c.base.toStdString();

    // An address from a range reserved for documentation. The short limit below expects the
    // refusal to come from the check on the address, not from a connection that times out.
    YouTubeMusicHttpClient client(QStringLiteral("http://192.0.2.1:26538"));
    std::optional<QString> result;
    client.request("/next", "POST", std::nullopt, "secret-token-123",
                   [&](std::optional<YouTubeMusicError> e, const QByteArray&) { result = e ? e->description() : ""; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 1000));
    EXPECT_EQ(*result, "Invalid URL");
}

TEST(YouTubeMusicAddress, WebSocketUrl)
{
    // http becomes ws and https becomes wss, while another scheme is kept. The path is replaced
    // and the query kept, so /x?q=1 turns into /api/v1/ws?q=1.
    EXPECT_EQ(YouTubeMusicHttpClient::webSocketUrl("http://127.0.0.1:26538").toString(), "ws://127.0.0.1:26538/api/v1/ws");
    EXPECT_EQ(YouTubeMusicHttpClient::webSocketUrl("https://h:1/x?q=1").toString(), "wss://h:1/api/v1/ws?q=1");
    EXPECT_EQ(YouTubeMusicHttpClient::webSocketUrl("ftp://h").toString(), "ftp://h/api/v1/ws");
}

// ---- messages ------------------------------------------------------------------------------

TEST(YouTubeMusicMessages, Table)
{
    struct Case {
        QByteArray json;
        const char* what;
        QVariant expected;   // invalid: none
    };
    using M = YouTubeMusicMessage;
    // Keeps three outcomes apart: a text when the message is not recognised at all, an invalid
    // QVariant when it is recognised but lacks a usable value, and otherwise the value. Any other
    // word in what is read as shuffle.
    auto value = [](const QByteArray& json, const char* what) -> QVariant {
        const auto m = M::parse(json);
        if (!m)
            return QStringLiteral("unrecognised");
        const QByteArray w(what);
        if (w == "position") { const auto v = m->position(); return v ? QVariant(*v) : QVariant(); }
        if (w == "volume") { const auto v = m->volume(); return v ? QVariant(*v) : QVariant(); }
        if (w == "repeat") { const auto v = m->repeatMode(); return v ? QVariant(*v) : QVariant(); }
        const auto v = m->shuffle();
        return v ? QVariant(*v) : QVariant();
    };
    // The rows fix several rules: elapsedSeconds serves when position is missing, 35 percent
    // becomes 0.35, repeat names ignore case, and shuffle wins over isShuffled. Type names do not
    // ignore case, and JSON that is not an object is rejected.
    const QList<Case> cases{
        {R"({"type":"POSITION_CHANGED","position":42})", "position", 42.0},
        {R"({"type":"POSITION_CHANGED","elapsedSeconds":42.5})", "position", 42.5},
        {R"({"type":"POSITION_CHANGED"})", "position", QVariant()},
        {R"({"type":"VOLUME_CHANGED","volume":35})", "volume", 0.35},
        {R"({"type":"REPEAT_CHANGED","repeat":"one"})", "repeat", int(RepeatMode::one)},
        {R"({"type":"REPEAT_CHANGED","repeat":"ALL"})", "repeat", int(RepeatMode::all)},
        {R"({"type":"REPEAT_CHANGED","repeat":"sometimes"})", "repeat", QVariant()},
        {R"({"type":"SHUFFLE_CHANGED","isShuffled":true})", "shuffle", true},
        {R"({"type":"SHUFFLE_CHANGED","shuffle":false,"isShuffled":true})", "shuffle", false},
        {R"({"type":"position_changed","position":1})", "position", QStringLiteral("unrecognised")},
        {R"({"type":"OTHER"})", "position", QStringLiteral("unrecognised")},
        {R"([1])", "position", QStringLiteral("unrecognised")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(c.json, c.what), c.expected) << c.json.constData();
}

TEST(YouTubeMusicMessages, PlayerInfoPrecedence)
{
    auto info = [](const QByteArray& json) {
        return YouTubeMusicPlayback::fromPlayerInfo(QJsonDocument::fromJson(json).object());
    };
    const auto top = info(R"({"title":"T","artist":"A","imageSrc":"i","songDuration":9,"position":3})");
    // With neither isPlaying nor isPaused given, the player counts as paused.
    EXPECT_TRUE(top.isPaused);
    EXPECT_EQ(top.title, "T");
    EXPECT_EQ(top.artist, "A");
    EXPECT_FALSE(top.album);
    EXPECT_EQ(top.elapsedSeconds, 3.0);
    EXPECT_EQ(top.songDuration, 9.0);
    const auto song = info(R"({"isPlaying":true,"title":"Top","song":{"alternativeTitle":"Alt","album":"R"}})");
    EXPECT_FALSE(song.isPaused);
    // The nested song's alternativeTitle wins over the title at the top level.
    EXPECT_EQ(song.title, "Alt");
    EXPECT_EQ(song.album, "R");
    // For repeat the top level wins over the song. The number here is not RepeatMode's raw value,
    // where all is 3.
    EXPECT_EQ(info(R"({"repeat":"ALL","song":{"repeat":"NONE"}})").repeatMode, 1);
    // An unknown word at the top level gives no mode; the song's valid one is not used in its
    // place.
    EXPECT_FALSE(info(R"({"repeat":"x","song":{"repeat":"NONE"}})").repeatMode);
    EXPECT_EQ(info(R"({"shuffle":false,"volume":10,"song":{"isShuffled":true,"volume":90}})").volume, 10.0);
    const auto song2 = YouTubeMusicPlayback::fromSong(R"({"isPaused":true,"repeatMode":null})");
    ASSERT_TRUE(song2);
    EXPECT_FALSE(song2->repeatMode);
    // Without isPaused the object is not accepted as a song, even though it has a title.
    EXPECT_FALSE(YouTubeMusicPlayback::fromSong(R"({"title":"x"})"));
}

TEST_F(YouTubeMusicTest, MessagesChangeTheState)
{
    YouTubeMusicController::Options o;
    o.configuration.baseURL = app.base();
    o.isRunning = [](const QString&) { return false; };
    // The callback is not called, so no artwork arrives to publish a further change during the
    // counting below.
    o.fetchImage = [](const QUrl&, QObject*, auto) {};
    YouTubeMusicController c(o);
    int published = 0;
    QObject::connect(&c, &MediaControllerProtocol::playbackStateChanged, [&] { ++published; });
    c.handleWebSocketMessage(R"({"type":"PLAYER_INFO","song":{"title":"S","isPaused":false}})");
    EXPECT_EQ(c.playbackState().title, "S");
    EXPECT_TRUE(c.playbackState().isPlaying);
    c.handleWebSocketMessage(R"({"type":"POSITION_CHANGED","position":42})");
    EXPECT_EQ(c.playbackState().currentTime, 42);
    // Equality leaves volume out, so a message that changes nothing else must not emit the signal.
    const int before = published;
    c.handleWebSocketMessage(R"({"type":"VOLUME_CHANGED","volume":35})");   // volume alone: equal state
    EXPECT_EQ(published, before);
    c.handleWebSocketMessage(R"({"type":"REPEAT_CHANGED","repeat":"one"})");
    EXPECT_EQ(c.playbackState().repeatMode, RepeatMode::one);
    c.handleWebSocketMessage(R"({"type":"SHUFFLE_CHANGED","isShuffled":true})");
    EXPECT_TRUE(c.playbackState().isShuffled);
    c.handleWebSocketMessage(R"({"type":"unknown","isPaused":true,"title":"Fallback"})");   // read as a song
    EXPECT_EQ(c.playbackState().title, "Fallback");
    EXPECT_FALSE(c.playbackState().isPlaying);
    // Unreadable input leaves the last state standing.
    c.handleWebSocketMessage("not json");
    EXPECT_EQ(c.playbackState().title, "Fallback");
}

// ---- the controller's life -----------------------------------------------------------------

TEST_F(YouTubeMusicTest, BackOffDoublesToSixty)
{
    // Authorisation fails every time, so each attempt ends there and is followed by a longer
    // pause.
    app.answers.insert("/auth/Tindral", {403, {}});
    YouTubeMusicController::Options o;
    o.configuration.baseURL = app.base();
    o.isRunning = [](const QString&) { return true; };
    YouTubeMusicController c(o);
    clock.runPending();
    ASSERT_TRUE(waitUntil([&] { return c.reconnectPending(); }));
    // Ten attempts need 1+2+4+8+16+32+60+60+60 = 243 virtual seconds, so the limit of 400 is
    // reached only if the delays are wrong.
    for (int second = 0; second < 400 && app.authTimes.size() < 10; ++second) {
        clock.advance(1.0);
        if (!c.reconnectPending())   // an attempt started: wait for its failure
            ASSERT_TRUE(waitUntil([&] { return c.reconnectPending(); }, 2000));
    }
    QList<double> gaps;
    for (int i = 1; i < app.authTimes.size(); ++i)
        gaps << std::round(app.authTimes[i] - app.authTimes[i - 1]);
    // Ten requests give nine gaps. Doubling 32 would make 64, which the upper limit brings down to
    // 60.
    EXPECT_EQ(gaps, (QList<double>{1, 2, 4, 8, 16, 32, 60, 60, 60}));
    EXPECT_TRUE(diagnostics.contains("[YouTubeMusicController] Failed to initialize: Authentication required"));
}

TEST_F(YouTubeMusicTest, ARestartOfTheApplicationReconnects)
{
    bool running = true;
    YouTubeMusicController::Options o;
    o.configuration.baseURL = app.base();
    // The variable is read by reference, so changing it later changes what the controller is told.
    o.isRunning = [&](const QString&) { return running; };
    o.fetchImage = [](const QUrl&, QObject*, auto) {};
    YouTubeMusicController c(o);
    clock.runPending();
    // The liked state comes from a separate request, so both it and the socket are waited for
    // before the checks.
    ASSERT_TRUE(waitUntil([&] { return app.sockets.size() == 1 && c.playbackState().isFavorite; }));
    EXPECT_EQ(app.requests.last().path.startsWith("/api/v1/"), true);
    const auto ws = std::find_if(app.requests.begin(), app.requests.end(), [](auto& r) { return r.path == "/api/v1/ws"; });
    ASSERT_NE(ws, app.requests.end());
    EXPECT_EQ(ws->headers.value("authorization"), "Bearer secret-token-123");
    EXPECT_TRUE(c.playbackState().isFavorite);
    // With the WebSocket open, updates are pushed and polling stays off.
    EXPECT_FALSE(c.isPolling());

    // Nothing is armed to look for the application's start or quit: its events tell.
    clock.runPending();
    EXPECT_EQ(clock.pendingCount(), 0);

    // The server keeps its old sockets in the list, so after the first connection the second round
    // expects two in all and the third expects three.
    for (int round = 2; round <= 3; ++round) {
        running = false;
        // The signal carries no detail. The flag is changed before it, so that the controller gets
        // the new answer when it asks.
        emit applicationEvents.changed();
        EXPECT_EQ(c.playbackState().title, placeholder::title);   // the placeholder at once
        ASSERT_TRUE(waitUntil([&] { return !c.hasWebSocket(); }));
        EXPECT_FALSE(c.isPolling());
        running = true;
        emit applicationEvents.changed();
        ASSERT_TRUE(waitUntil([&] { return int(app.sockets.size()) == round && c.playbackState().title == "Song"; }))
            << "round " << round;
    }
    EXPECT_EQ(app.count("/auth/Tindral"), 1);   // the token outlives the application's restart
    // The token must not turn up in the diagnostic output.
    EXPECT_FALSE(diagnostics.contains("secret-token-123"));
}
