#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tindral {

// What can go wrong talking to the YouTube Music desktop application's local interface.
struct YouTubeMusicError {
    enum class Kind { httpError, invalidURL, invalidResponse, authenticationRequired, webSocketNotConnected,
                      encodingFailed, decodingFailed, transport, cancelled };
    Kind kind = Kind::transport;
    int status = 0;
    QString detail;   // transport and decoding errors: the library's own text
    QString description() const;
};

// The now-playing record of "/song" and of the player messages. Absent fields were not sent.
struct YouTubeMusicPlayback {
    bool isPaused = true;
    std::optional<QString> title, artist, album, imageSrc;
    std::optional<double> elapsedSeconds, songDuration, volume;
    std::optional<int> repeatMode;   // 0 none, 1 all, 2 one
    std::optional<bool> isShuffled;

    // A "/song" body; nullopt (with the reason) when it is not JSON or lacks "isPaused".
    static std::optional<YouTubeMusicPlayback> fromSong(const QByteArray& body, QString* error = nullptr);
    // A player-information message object.
    static YouTubeMusicPlayback fromPlayerInfo(const QJsonObject& object);
};

// One message of the player's WebSocket.
struct YouTubeMusicMessage {
    enum class Type { playerInfo, videoChanged, playerStateChanged, positionChanged, volumeChanged, repeatChanged,
                      shuffleChanged };
    Type type;
    QJsonObject object;

    // nullopt: not JSON, not an object, or no known "type" (exact, case-sensitive).
    static std::optional<YouTubeMusicMessage> parse(const QByteArray& bytes);
    std::optional<double> position() const;
    std::optional<double> volume() const;      // 0 to 1
    std::optional<int> repeatMode() const;     // RepeatMode raw value
    std::optional<bool> shuffle() const;
};

// Speaks HTTP to the desktop application. Base URLs over plain HTTP are accepted only for
// this machine (loopback), so the access token never crosses a network in the clear; any
// other host over plain HTTP fails every request with invalidURL before anything is sent.
// Headers are never logged.
class YouTubeMusicHttpClient : public QObject {
    Q_OBJECT
public:
    using BodyDone = std::function<void(std::optional<YouTubeMusicError>, QByteArray)>;
    using TokenDone = std::function<void(std::optional<YouTubeMusicError>, QString)>;

    explicit YouTubeMusicHttpClient(const QString& baseUrl, QObject* parent = nullptr);

    static bool isSafeBaseUrl(const QString& baseUrl);
    // ws:// or wss:// with the path "/api/v1/ws"; empty when it cannot be formed.
    static QUrl webSocketUrl(const QString& baseUrl);

    void request(const QString& path, const QString& method, const std::optional<QJsonObject>& body,
                 const QString& accessToken, BodyDone done);
    void authenticate(TokenDone done);
    // Cancels an authorisation in flight (its callback gets `cancelled`).
    void abortAuthentication();

    QString baseUrl() const { return m_baseUrl; }

private:
    void send(const QUrl& url, const QString& method, const QByteArray& body, bool hasBody, const QString& token,
              bool isAuth, BodyDone done);
    QString m_baseUrl;
    QNetworkAccessManager* m_network;
    QPointer<QObject> m_authReply;
};

// Hands out the access token: one authorisation in flight however many callers wait;
// kept in memory only, never logged; a failure is not cached.
class YouTubeMusicAuthManager : public QObject {
    Q_OBJECT
public:
    explicit YouTubeMusicAuthManager(YouTubeMusicHttpClient* client, QObject* parent = nullptr);
    void getToken(YouTubeMusicHttpClient::TokenDone done);
    // Forgets the token and cancels the authorisation in flight; its waiters get
    // `cancelled`, and its answer, should it still come, is dropped.
    void invalidateToken();
    bool hasToken() const { return m_token.has_value(); }

private:
    YouTubeMusicHttpClient* m_client;
    std::optional<QString> m_token;
    QList<YouTubeMusicHttpClient::TokenDone> m_waiters;
    quint64 m_flight = 0;      // the authorisation in flight; 0: none
    quint64 m_nextFlight = 0;
};

// Receives the player's WebSocket messages; sends nothing. Each client owns its own socket:
// the end of one client's socket never touches another's.
class YouTubeMusicWebSocketClient : public QObject {
    Q_OBJECT
public:
    explicit YouTubeMusicWebSocketClient(QObject* parent = nullptr);
    ~YouTubeMusicWebSocketClient() override;
    void connectTo(const QUrl& url, const QString& accessToken);
    void disconnectFrom();
    bool isOpen() const;

signals:
    void connected();                       // the handshake was accepted
    void message(const QByteArray& bytes);
    void disconnected();                    // once per socket

private:
    QObject* m_socket = nullptr;   // the extras module's WebSocket
    bool m_ended = false;
};

} // namespace tindral
