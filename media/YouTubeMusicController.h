#pragma once

#include "media/MediaControllerProtocol.h"
#include "media/YouTubeMusicClient.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <functional>

namespace tindral {

class ApplicationEvents;

struct YouTubeMusicConfiguration {
    QString baseURL = QStringLiteral("http://127.0.0.1:26538");
    QString bundleIdentifier = QStringLiteral("youtube-music");   // desktop-entry id
    double reconnectDelayMin = 1.0;
    double reconnectDelayMax = 60.0;
    double updateInterval = 2.0;
};

// The YouTube Music desktop application through its local HTTP and WebSocket interface.
// It follows the application's start and quit for as long as the controller lives: the
// application registry is asked again whenever the session's application events say that
// something started or quit (never on a timer). It opens the socket once authorised, polls
// every 2 s while the application runs and no socket is open, and reconnects with back-off (1, 2, 4 … 60 s, one chain at a time, reset only
// once a socket's handshake was accepted).
class YouTubeMusicController : public MediaControllerProtocol {
    Q_OBJECT
public:
    struct Options {
        YouTubeMusicConfiguration configuration;
        std::function<bool(const QString& id)> isRunning;   // default: the application registry
        ApplicationEvents* applicationEvents = nullptr;     // default: ApplicationEvents::shared()
        std::function<void(const QString& id)> launch;      // default: the application registry
        std::function<void(const QUrl&, QObject*, std::function<void(std::optional<QByteArray>)>)> fetchImage;
    };
    explicit YouTubeMusicController(Options options, QObject* parent = nullptr);
    YouTubeMusicController();
    ~YouTubeMusicController() override;

    PlaybackState playbackState() const override { return m_state; }
    bool supportsVolumeControl() const override { return true; }
    bool supportsFavorite() const override { return true; }
    bool supportsSeeking() const override { return true; }

    void setFavorite(bool favorite, Done done = {}) override;
    void seek(double seconds, Done done = {}) override;
    void nextTrack(Done done = {}) override;
    void previousTrack(Done done = {}) override;
    void togglePlay(Done done = {}) override;
    void toggleShuffle(Done done = {}) override;
    void toggleRepeat(Done done = {}) override;
    void setVolume(double fraction, Done done = {}) override;
    bool isActive() const override;
    void updatePlaybackInfo(Done done = {}) override;
    void refreshPlayerState(Done done = {});

    // Inspection for tests.
    double reconnectDelay() const { return m_reconnectDelay; }
    bool isPolling() const { return m_updateTimer.isActive(); }
    bool hasWebSocket() const { return m_webSocket != nullptr; }
    bool reconnectPending() const { return m_reconnect.isActive(); }
    YouTubeMusicAuthManager* authManager() const { return m_auth; }

    void handleWebSocketMessage(const QByteArray& bytes);
    void applyPlaybackResponse(const YouTubeMusicPlayback& response);

private:
    void initializeConnection();
    void connectWebSocket(const QString& token);
    void disconnectWebSocket();
    void handleWebSocketDisconnect(YouTubeMusicWebSocketClient* client);
    void startPollingIfNeeded();
    void scheduleReconnect();
    void checkLifecycle();
    void sendCommand(const QString& path, const QString& method, const std::optional<QJsonObject>& body,
                     bool refreshAfter, Done done);
    void applyRepeatModeString(const QString& mode);
    void resetPlaybackState();
    void assign(const PlaybackState& s);
    void assignIfChanged(const PlaybackState& s);
    void loadArtwork(const QUrl& url);
    static void finish(QObject* context, Done done);

    Options m_options;
    PlaybackState m_state;
    YouTubeMusicHttpClient* m_http;
    YouTubeMusicAuthManager* m_auth;
    YouTubeMusicWebSocketClient* m_webSocket = nullptr;
    ScheduledWork m_updateTimer;
    ScheduledWork m_reconnect;
    double m_reconnectDelay;
    bool m_wasRunning = false;
    quint64 m_artworkGeneration = 0;
};

} // namespace tindral
