/*
 * Talks to a YouTube Music player's local-style API over HTTP and a WebSocket, and turns its JSON
 * into playback records and typed messages. The authorisation manager fetches a token through the
 * HTTP client and shares it among callers, who then pass it to request and connectTo. Replies
 * arrive through callbacks carrying either an error or a result, and socket events arrive as
 * signals. Tokens, waiting callers and sockets can be replaced while an answer is still under way,
 * so late answers are checked against the current flight number or socket.
 */
#include "YouTubeMusicClient.h"

#include "platform/ExtrasModule.h"
#include "platform/JsonFile.h"
#include "platform/NoCookieJar.h"
#include "platform/ServiceAddress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <memory>

namespace tindral {

QString YouTubeMusicError::description() const
{
    switch (kind) {
    case Kind::httpError: return QStringLiteral("HTTP error: %1").arg(status);
    case Kind::invalidURL: return QStringLiteral("Invalid URL");
    case Kind::invalidResponse: return QStringLiteral("Invalid response");
    case Kind::authenticationRequired: return QStringLiteral("Authentication required");
    case Kind::webSocketNotConnected: return QStringLiteral("WebSocket not connected");
    case Kind::encodingFailed: return QStringLiteral("Failed to encode data");
    // The parser's own message is preferred; the fixed text stands in when there is none.
    case Kind::decodingFailed: return detail.isEmpty() ? QStringLiteral("Failed to decode data") : detail;
    case Kind::transport: return detail;
    case Kind::cancelled: return QStringLiteral("cancelled");
    }
    return detail;
}

// ---- records -------------------------------------------------------------------------------

namespace {

template<typename T>
std::optional<T> firstOf(std::optional<T> a, std::optional<T> b)
{
    // Presence decides, not the value: a false or 0 in the first argument still wins over the
    // second.
    return a ? a : b;
}
// "NONE" 0, "ALL" 1, "ONE" 2 (upper-cased first).
std::optional<int> repeatIndex(const QString& t)
{
    // "one" and "One" both give 2; any other word gives nullopt.
    const QString u = t.toUpper();
    if (u == QLatin1String("NONE"))
        return 0;
    if (u == QLatin1String("ALL"))
        return 1;
    if (u == QLatin1String("ONE"))
        return 2;
    return std::nullopt;
}

} // namespace

// Needs a JSON object with a Boolean "isPaused"; the other fields are optional and stay empty when
// absent. The reason for a refusal is written to error, which may be null.
std::optional<YouTubeMusicPlayback> YouTubeMusicPlayback::fromSong(const QByteArray& body, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
    auto fail = [error](const QString& why) -> std::optional<YouTubeMusicPlayback> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (pe.error != QJsonParseError::NoError)
        return fail(pe.errorString());
    if (!doc.isObject())
        return fail(QStringLiteral("not an object"));
    const QJsonObject o = doc.object();
    const auto paused = json::field<bool>(o, "isPaused");
    // Tests whether the value is there, not what it is: "isPaused": false goes on.
    if (!paused)
        return fail(QStringLiteral("no Boolean \"isPaused\""));
    YouTubeMusicPlayback p;
    p.isPaused = *paused;
    p.title = json::field<QString>(o, "title");
    p.artist = json::field<QString>(o, "artist");
    p.album = json::field<QString>(o, "album");
    p.elapsedSeconds = json::field<double>(o, "elapsedSeconds");
    p.songDuration = json::field<double>(o, "songDuration");
    p.imageSrc = json::field<QString>(o, "imageSrc");
    // JSON numbers are doubles: 2.0 is taken as 2, while 1.5 leaves the mode empty.
    if (const auto r = json::field<double>(o, "repeatMode"); r && *r == std::floor(*r))
        p.repeatMode = int(*r);
    p.isShuffled = json::field<bool>(o, "isShuffled");
    p.volume = json::field<double>(o, "volume");
    return p;
}

// Never fails, unlike fromSong: without a "song" object the top-level fields are used. Title,
// artist, position, length and picture prefer the song's own value, whereas shuffle, repeat and
// volume prefer the top level.
YouTubeMusicPlayback YouTubeMusicPlayback::fromPlayerInfo(const QJsonObject& top)
{
    const QJsonObject song = top.value(QLatin1String("song")).toObject();   // empty when not an object
    YouTubeMusicPlayback p;
    // "isPlaying" is the opposite flag and is inverted. With neither flag present the player
    // counts as paused.
    if (const auto b = json::field<bool>(song, "isPaused"))
        p.isPaused = *b;
    else if (const auto playing = json::field<bool>(top, "isPlaying"))
        p.isPaused = !*playing;
    else
        p.isPaused = true;
    p.title = firstOf(firstOf(json::field<QString>(song, "title"), json::field<QString>(song, "alternativeTitle")),
                      json::field<QString>(top, "title"));
    p.artist = firstOf(json::field<QString>(song, "artist"), json::field<QString>(top, "artist"));
    p.album = json::field<QString>(song, "album");
    p.elapsedSeconds = firstOf(json::field<double>(song, "elapsedSeconds"), json::field<double>(top, "position"));
    p.songDuration = firstOf(json::field<double>(song, "songDuration"), json::field<double>(top, "songDuration"));
    p.imageSrc = firstOf(json::field<QString>(song, "imageSrc"), json::field<QString>(top, "imageSrc"));
    p.isShuffled = firstOf(json::field<bool>(top, "shuffle"), json::field<bool>(song, "isShuffled"));
    // The first repeat text present decides, even when it is none of the three.
    if (const auto t = firstOf(json::field<QString>(top, "repeat"), json::field<QString>(song, "repeat")))
        p.repeatMode = repeatIndex(*t);
    p.volume = firstOf(json::field<double>(top, "volume"), json::field<double>(song, "volume"));
    return p;
}

// The type name must match exactly, including case. Broken JSON gives a document that is no object
// and so ends in nullopt like an unknown type.
std::optional<YouTubeMusicMessage> YouTubeMusicMessage::parse(const QByteArray& bytes)
{
    static const QList<std::pair<QString, Type>> types{
        {QStringLiteral("PLAYER_INFO"), Type::playerInfo},
        {QStringLiteral("VIDEO_CHANGED"), Type::videoChanged},
        {QStringLiteral("PLAYER_STATE_CHANGED"), Type::playerStateChanged},
        {QStringLiteral("POSITION_CHANGED"), Type::positionChanged},
        {QStringLiteral("VOLUME_CHANGED"), Type::volumeChanged},
        {QStringLiteral("REPEAT_CHANGED"), Type::repeatChanged},
        {QStringLiteral("SHUFFLE_CHANGED"), Type::shuffleChanged},
    };
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return std::nullopt;
    const auto t = json::field<QString>(doc.object(), "type");
    if (!t)
        return std::nullopt;
    for (const auto& [name, type] : types) {
        // The whole object is kept, because the accessors below read their fields from it later.
        if (name == *t)
            return YouTubeMusicMessage{type, doc.object()};
    }
    return std::nullopt;
}

std::optional<double> YouTubeMusicMessage::position() const
{
    // "position" wins when the message has both names.
    return firstOf(json::field<double>(object, "position"), json::field<double>(object, "elapsedSeconds"));
}

std::optional<double> YouTubeMusicMessage::volume() const
{
    const auto v = json::field<double>(object, "volume");
    // The message counts in percent: 35 becomes 0.35. The result is not limited to the range 0 to
    // 1 here.
    return v ? std::optional<double>(*v / 100.0) : std::nullopt;
}

std::optional<int> YouTubeMusicMessage::repeatMode() const
{
    const auto t = json::field<QString>(object, "repeat");
    if (!t)
        return std::nullopt;
    const auto i = repeatIndex(*t);
    if (!i)
        return std::nullopt;
    // Maps the index to the raw values of RepeatMode: "ALL" is index 1 and leaves as 3, "ONE" is
    // index 2 and leaves as 2.
    return *i == 0 ? 1 : (*i == 1 ? 3 : 2);   // off 1, all 3, one 2
}

std::optional<bool> YouTubeMusicMessage::shuffle() const
{
    return firstOf(json::field<bool>(object, "shuffle"), json::field<bool>(object, "isShuffled"));
}

// ---- HTTP ----------------------------------------------------------------------------------

YouTubeMusicHttpClient::YouTubeMusicHttpClient(const QString& baseUrl, QObject* parent)
    : QObject(parent), m_baseUrl(baseUrl), m_network(new QNetworkAccessManager(this))
{
    m_network->setCookieJar(new NoCookieJar(m_network));
    // Milliseconds without any transfer before a request is given up; send sets the same limit on
    // each request.
    m_network->setTransferTimeout(5000);
}

bool YouTubeMusicHttpClient::isSafeBaseUrl(const QString& baseUrl)
{
    return isSafeServiceBase(baseUrl);
}

// The path of the base address is replaced, not extended. A scheme other than http or https is
// left as it is, and an address that strict parsing refuses gives an empty URL.
QUrl YouTubeMusicHttpClient::webSocketUrl(const QString& baseUrl)
{
    QUrl url(baseUrl, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    if (url.scheme() == QLatin1String("http"))
        url.setScheme(QStringLiteral("ws"));
    else if (url.scheme() == QLatin1String("https"))
        url.setScheme(QStringLiteral("wss"));
    url.setPath(QStringLiteral("/api/v1/ws"));
    return url.isValid() ? url : QUrl();
}

void YouTubeMusicHttpClient::request(const QString& path, const QString& method, const std::optional<QJsonObject>& body,
                                     const QString& accessToken, BodyDone done)
{
    // The path is appended as it stands, so it must begin with a slash.
    const QUrl url(m_baseUrl + QStringLiteral("/api/v1") + path, QUrl::StrictMode);
    const QByteArray bytes = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    // Whether there is a body is passed separately, so that no body and an empty object, sent as
    // "{}", stay different.
    send(url, method, bytes, body.has_value(), accessToken, false, std::move(done));
}

void YouTubeMusicHttpClient::authenticate(TokenDone done)
{
    const QUrl url(m_baseUrl + QStringLiteral("/auth/Tindral"), QUrl::StrictMode);
    // Sent without a token, as this call is what obtains one. The isAuth flag also makes send
    // remember the reply for abortAuthentication.
    send(url, QStringLiteral("POST"), {}, false, {}, true,
         [done = std::move(done)](std::optional<YouTubeMusicError> error, const QByteArray& body) {
             if (error) {
                 done(error, {});
                 return;
             }
             QJsonParseError pe;
             const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
             // After a failed parse the object is empty, so reading the token is harmless and the
             // check below catches both cases.
             const QJsonValue token = doc.object().value(QLatin1String("accessToken"));
             if (pe.error != QJsonParseError::NoError || !token.isString()) {
                 YouTubeMusicError e{YouTubeMusicError::Kind::decodingFailed, 0,
                                     pe.error != QJsonParseError::NoError ? pe.errorString()
                                                                          : QStringLiteral("no \"accessToken\"")};
                 done(e, {});
                 return;
             }
             done(std::nullopt, token.toString());
         });
}

void YouTubeMusicHttpClient::abortAuthentication()
{
    // Aborting makes the reply emit finished, so the callback of authenticate can run before this
    // method returns. Callers must have their own state settled first.
    if (auto* reply = qobject_cast<QNetworkReply*>(m_authReply.data()))
        reply->abort();
}

void YouTubeMusicHttpClient::send(const QUrl& url, const QString& method, const QByteArray& body, bool hasBody,
                                  const QString& token, bool isAuth, BodyDone done)
{
    // Queued, so that a refused request answers after send has returned, as a real one does.
    auto fail = [this, done](YouTubeMusicError e) {
        QMetaObject::invokeMethod(this, [done, e] { done(e, {}); }, Qt::QueuedConnection);
    };
    // Checked before the token is attached, so no request carries it to a base address that the
    // check refuses.
    if (!url.isValid() || url.host().isEmpty() || !isSafeBaseUrl(m_baseUrl)) {
        fail({YouTubeMusicError::Kind::invalidURL});
        return;
    }
    QNetworkRequest request(url);
    // Player state changes constantly, so answers are neither read from the cache nor, by the next
    // line, stored in it.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(5000);
    if (!isAuth)
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    if (hasBody)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = hasBody ? m_network->sendCustomRequest(request, method.toLatin1(), body)
                                   : m_network->sendCustomRequest(request, method.toLatin1());
    // Kept so that abortAuthentication can find it; ordinary requests are not tracked.
    if (isAuth)
        m_authReply = reply;
    // This client is the context object: once it is destroyed, the callback no longer runs.
    connect(reply, &QNetworkReply::finished, this, [reply, done] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means no HTTP answer came. A cancelled request is told apart from a network
        // failure, and a reply with no error at all counts as an invalid response.
        if (!status.isValid()) {
            if (reply->error() == QNetworkReply::OperationCanceledError)
                done(YouTubeMusicError{YouTubeMusicError::Kind::cancelled}, {});
            else if (reply->error() != QNetworkReply::NoError)
                done(YouTubeMusicError{YouTubeMusicError::Kind::transport, 0, reply->errorString()}, {});
            else
                done(YouTubeMusicError{YouTubeMusicError::Kind::invalidResponse}, {});
            return;
        }
        const int code = status.toInt();
        // From here the status decides, not the reply's error: 204 succeeds with an empty body,
        // 404 gives httpError with that code. 401 and 403 have a kind of their own, so a caller
        // can tell that a new token is needed.
        if (code >= 200 && code <= 299)
            done(std::nullopt, reply->readAll());
        else if (code == 401 || code == 403)
            done(YouTubeMusicError{YouTubeMusicError::Kind::authenticationRequired, code}, {});
        else
            done(YouTubeMusicError{YouTubeMusicError::Kind::httpError, code}, {});
    });
}

// ---- authorisation -------------------------------------------------------------------------

YouTubeMusicAuthManager::YouTubeMusicAuthManager(YouTubeMusicHttpClient* client, QObject* parent)
    : QObject(parent), m_client(client)
{
}

// Three calls before the first answer cause one authorisation and three callbacks, all with the
// same result. Once a token is stored, later calls get it without a request.
void YouTubeMusicAuthManager::getToken(YouTubeMusicHttpClient::TokenDone done)
{
    if (m_token) {
        const QString token = *m_token;
        // Queued, so the callback never runs inside getToken. It carries its own copy, which is
        // delivered even if the token is invalidated in the meantime.
        QMetaObject::invokeMethod(this, [done, token] { done(std::nullopt, token); }, Qt::QueuedConnection);
        return;
    }
    m_waiters.append(std::move(done));
    // A running authorisation will serve this waiter too; m_flight is 0 when none runs.
    if (m_flight)
        return;
    const quint64 flight = m_flight = ++m_nextFlight;
    QPointer<YouTubeMusicAuthManager> self(this);
    m_client->authenticate([self, flight](std::optional<YouTubeMusicError> error, const QString& token) {
        // Only this authorisation's own result counts: one that was cancelled neither
        // stores its token nor touches a newer authorisation.
        if (!self || self->m_flight != flight)
            return;
        // Cleared before the waiters run, so that one of them may call getToken and start afresh.
        // A failure stores nothing, so that call asks the player again.
        self->m_flight = 0;
        if (!error)
            self->m_token = token;
        // The list is taken out first: a waiter may add itself again, which would otherwise change
        // the list during the loop.
        const auto waiters = std::exchange(self->m_waiters, {});
        for (const auto& w : waiters)
            w(error, error ? QString() : token);
    });
}

void YouTubeMusicAuthManager::invalidateToken()
{
    m_token.reset();
    if (!m_flight)
        return;
    // Has to come before the abort, which can deliver its result at once. The callback of flight 3
    // then compares 3 with 0 and returns, leaving the waiters to be told here, once each.
    m_flight = 0;
    const auto waiters = std::exchange(m_waiters, {});
    m_client->abortAuthentication();
    for (const auto& w : waiters)
        w(YouTubeMusicError{YouTubeMusicError::Kind::cancelled}, {});
}

// ---- WebSocket -----------------------------------------------------------------------------

YouTubeMusicWebSocketClient::YouTubeMusicWebSocketClient(QObject* parent) : QObject(parent) {}

YouTubeMusicWebSocketClient::~YouTubeMusicWebSocketClient()
{
    if (m_socket) {
        // Connections are cut before the abort, so that it cannot signal a client being destroyed.
        m_socket->disconnect();
        extras::functions()->abortWebSocket(m_socket);
    }
}

void YouTubeMusicWebSocketClient::connectTo(const QUrl& url, const QString& accessToken)
{
    const extras::Functions* sockets = extras::functions();
    if (m_socket) {
        // The old socket is silenced before it is closed, so replacing a connection is not
        // announced as a disconnect.
        m_socket->disconnect();
        sockets->closeWebSocket(m_socket);
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_ended = false;
    if (!sockets) {
        // Without the module no socket can be made; that is reported as a disconnect, queued so
        // that it comes after connectTo has returned.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A later connectTo may have queued a second report; the first one sets m_ended
                // and the second stops here.
                if (m_socket || m_ended)
                    return;
                m_ended = true;
                emit disconnected();
            },
            Qt::QueuedConnection);
        return;
    }
    extras::WebSocketCallbacks callbacks;
    callbacks.connected = [this] { emit connected(); };
    callbacks.message = [this](const QByteArray& bytes) { emit message(bytes); };
    // The callbacks must exist before the socket they belong to, so they share a holder that is
    // filled in once createWebSocket has returned.
    auto owner = std::make_shared<QObject*>(nullptr);
    callbacks.disconnected = [this, owner] {
        // Only this client's own socket ends here.
        if (*owner != m_socket || m_ended)
            return;
        // Set before the signal, because a slot may call connectTo straight away, and that clears
        // the flag for the new connection.
        m_ended = true;
        emit disconnected();
    };
    QObject* socket = sockets->createWebSocket(this, callbacks);
    *owner = socket;
    // Set before opening, so that an event during the opening already finds its socket as the
    // current one.
    m_socket = socket;
    QNetworkRequest request(url);
    // The token travels in the header of the opening request, not in the address.
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    sockets->openWebSocket(socket, request);
}

void YouTubeMusicWebSocketClient::disconnectFrom()
{
    // m_socket is kept, so that the disconnected callback still recognises it and emits the
    // signal. Closing twice, or without a connection, does no harm once m_ended is set or no
    // socket exists.
    if (m_socket && !m_ended)
        extras::functions()->closeWebSocket(m_socket);
}

bool YouTubeMusicWebSocketClient::isOpen() const
{
    // m_ended is needed as well, because m_socket still points to the old socket after a
    // disconnect.
    return m_socket && !m_ended && extras::functions()->isWebSocketConnected(m_socket);
}

} // namespace tindral
