/*
 * Mirrors the playback state of the YouTube Music desktop application and sends it commands over
 * its local HTTP interface. Each round starts with a token from m_auth. A WebSocket then pushes
 * changes, and a timer polls "/song" while there is no socket. Both routes write into m_state
 * through assign, which announces it with playbackStateChanged. Callbacks arrive later, so they
 * test a guarded pointer to the controller and copy m_state afresh before changing it. Losing the
 * socket or failing to get a token leads to a delayed reconnection whose wait grows up to a
 * maximum.
 */
#include "YouTubeMusicController.h"

#include "media/ArtworkLoader.h"
#include "platform/ApplicationEvents.h"
#include "platform/ApplicationRegistry.h"
#include "platform/Diagnostics.h"
#include "shell/ArtworkService.h"

#include <QJsonDocument>
#include <cmath>

namespace tindral {

namespace {

const QString tag = QStringLiteral("[YouTubeMusicController] ");

// False for an empty optional, so it can be asked without checking for an error first.
bool isAuthRequired(const std::optional<YouTubeMusicError>& e)
{
    return e && e->kind == YouTubeMusicError::Kind::authenticationRequired;
}

} // namespace

YouTubeMusicController::YouTubeMusicController() : YouTubeMusicController(Options{}) {}

// The initialisers after m_options read the member, because the parameter has been moved from, and
// m_auth is given m_http. Members are initialised in the order the class declares them, so
// m_options must stay declared ahead of m_http, and m_http ahead of m_auth.
YouTubeMusicController::YouTubeMusicController(Options options, QObject* parent)
    : MediaControllerProtocol(parent),
      m_options(std::move(options)),
      m_http(new YouTubeMusicHttpClient(m_options.configuration.baseURL, this)),
      m_auth(new YouTubeMusicAuthManager(m_http, this)),
      m_reconnectDelay(m_options.configuration.reconnectDelayMin)
{
    // Hooks the caller left empty get their defaults here. This must come before the first
    // isActive() below, which calls isRunning without testing it.
    if (!m_options.isRunning)
        m_options.isRunning = [](const QString& id) { return ApplicationRegistry::shared().isRunning(id); };
    if (!m_options.launch)
        m_options.launch = [](const QString& id) { ApplicationRegistry::shared().launch(id); };
    if (!m_options.fetchImage) {
        m_options.fetchImage = [](const QUrl& url, QObject* context, std::function<void(std::optional<QByteArray>)> done) {
            artwork::LoadOptions options;
            options.network = ImageService::shared().network();
            artwork::load(url, options, context, std::move(done));
        };
    }
    // This only logs, and construction goes on. The HTTP client itself refuses the requests for
    // such an address.
    if (!YouTubeMusicHttpClient::isSafeBaseUrl(m_options.configuration.baseURL))
        diag::plain(tag + QStringLiteral("Refusing a plain-HTTP address that is not this machine"));
    // The same starting state that resetPlaybackState produces, but set without emitting a signal.
    m_state = PlaybackState::placeholderState(m_options.configuration.bundleIdentifier);
    m_state.lastUpdated = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // Records the present situation, so that checkLifecycle reacts to a later start or quit and
    // not to an application that was already running.
    m_wasRunning = isActive();
    // The application's start and quit, followed for as long as the controller lives.
    ApplicationEvents* events = m_options.applicationEvents ? m_options.applicationEvents : &ApplicationEvents::shared();
    connect(events, &ApplicationEvents::changed, this, &YouTubeMusicController::checkLifecycle);
    QPointer<YouTubeMusicController> self(this);
    // The first connection is left to the scheduler instead of being made inside the constructor.
    // The guard covers a controller deleted before its turn comes.
    Scheduler::shared().soon([self] {
        if (self)
            self->initializeConnection();
    });
}

YouTubeMusicController::~YouTubeMusicController()
{
    // The reconnect callback holds a plain this, so neither timer may fire once destruction has
    // begun.
    m_updateTimer.cancel();
    m_reconnect.cancel();
}

bool YouTubeMusicController::isActive() const
{
    return m_options.isRunning(m_options.configuration.bundleIdentifier);
}

// Queues the callback so that it runs after the caller has returned, even where there was nothing
// to do. Qt drops the call if context is destroyed first. An empty callback is skipped.
void YouTubeMusicController::finish(QObject* context, Done done)
{
    if (done)
        QMetaObject::invokeMethod(context, [done] { done(); }, Qt::QueuedConnection);
}

// Emits even when s equals the present state; callers that want silence in that case use
// assignIfChanged.
void YouTubeMusicController::assign(const PlaybackState& s)
{
    m_state = s;
    emit playbackStateChanged(m_state);
}

void YouTubeMusicController::assignIfChanged(const PlaybackState& s)
{
    if (s != m_state)
        assign(s);
}

void YouTubeMusicController::resetPlaybackState()
{
    PlaybackState s = PlaybackState::placeholderState(m_options.configuration.bundleIdentifier);
    s.lastUpdated = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // Artwork still downloading belongs to the state being thrown away. Raising the generation
    // makes loadArtwork's callback drop it instead of putting it on the placeholder.
    ++m_artworkGeneration;
    assign(s);
}

// ---- lifecycle -----------------------------------------------------------------------------

void YouTubeMusicController::checkLifecycle()
{
    // Acts on the change between running and not running, so repeated notifications with the same
    // answer do nothing.
    const bool running = isActive();
    if (running == m_wasRunning)
        return;
    m_wasRunning = running;
    if (running) {
        initializeConnection();
    } else {
        // Polling stops before the socket is closed. If the socket's end is then reported,
        // startPollingIfNeeded finds the application inactive and starts nothing, and a
        // reconnection that comes due checks isActive() again before it connects.
        m_updateTimer.cancel();
        disconnectWebSocket();
        resetPlaybackState();
    }
}

// Entered at construction, when the application starts, and from the reconnect timer. It does
// nothing while the application is not running; the next start brings it back here.
void YouTubeMusicController::initializeConnection()
{
    if (!isActive())
        return;
    QPointer<YouTubeMusicController> self(this);
    m_auth->getToken([self](std::optional<YouTubeMusicError> error, const QString& token) {
        if (!self)
            return;
        if (error) {
            if (error->kind != YouTubeMusicError::Kind::cancelled)
                diag::plain(tag + QStringLiteral("Failed to initialize: ") + error->description());
            // A cancelled authorisation is retried like any other failure; it is just not logged.
            self->scheduleReconnect();
            return;
        }
        self->connectWebSocket(token);
        // Does nothing when connectWebSocket has just created a socket. It matters when that call
        // returned early, since polling is then the source of updates.
        self->startPollingIfNeeded();
        // Reads the state at once, without waiting for a first message or timer tick. This is also
        // what fetches the favourite flag, which the socket messages do not set.
        self->updatePlaybackInfo();
    });
}

void YouTubeMusicController::connectWebSocket(const QString& token)
{
    const QUrl url = YouTubeMusicHttpClient::webSocketUrl(m_options.configuration.baseURL);
    // The token goes out with the socket's handshake, so the address must pass the same test as
    // the one for HTTP requests.
    if (!url.isValid() || !YouTubeMusicHttpClient::isSafeBaseUrl(m_options.configuration.baseURL)) {
        diag::plain(tag + QStringLiteral("Failed to build WebSocket URL"));
        return;
    }
    if (m_webSocket) {
        // The old socket's end must not be taken for the new one's.
        m_webSocket->disconnect(this);
        // Deletion is deferred, so the old client may still exist for a while beside the new one;
        // its signals no longer reach this object.
        m_webSocket->deleteLater();
    }
    auto* client = new YouTubeMusicWebSocketClient(this);
    // The pointer and the handlers are in place before connectTo, so that even an immediate end
    // passes the identity check in handleWebSocketDisconnect.
    m_webSocket = client;
    QPointer<YouTubeMusicController> self(this);
    connect(client, &YouTubeMusicWebSocketClient::message, this, &YouTubeMusicController::handleWebSocketMessage);
    connect(client, &YouTubeMusicWebSocketClient::connected, this, [this] {
        // Only an accepted handshake proves the connection: then the back-off starts over.
        m_reconnectDelay = m_options.configuration.reconnectDelayMin;
    });
    connect(client, &YouTubeMusicWebSocketClient::disconnected, this,
            [this, client] { handleWebSocketDisconnect(client); });
    // Polling stops as soon as a connection is attempted, not when it is accepted. If the attempt
    // fails, handleWebSocketDisconnect starts it again.
    m_updateTimer.cancel();
    client->connectTo(url, token);
}

void YouTubeMusicController::disconnectWebSocket()
{
    if (m_webSocket)
        m_webSocket->disconnectFrom();
}

void YouTubeMusicController::handleWebSocketDisconnect(YouTubeMusicWebSocketClient* client)
{
    // The end of a client that has already been replaced must not clear the current one.
    if (client != m_webSocket)
        return;
    // Must be cleared before startPollingIfNeeded, which returns early while a socket is set. The
    // client is deleted later because this runs from its own signal.
    m_webSocket = nullptr;
    client->deleteLater();
    startPollingIfNeeded();
    scheduleReconnect();
}

void YouTubeMusicController::startPollingIfNeeded()
{
    if (!isActive() || m_webSocket)
        return;
    // Replaces a running timer, so that repeated calls never leave two polling side by side.
    m_updateTimer.cancel();
    QPointer<YouTubeMusicController> self(this);
    m_updateTimer = Scheduler::shared().every(m_options.configuration.updateInterval, 0, this, [self] {
        if (self)
            self->updatePlaybackInfo();
    });
}

void YouTubeMusicController::scheduleReconnect()
{
    // One chain at a time: a reconnection already waiting covers this one too.
    if (m_reconnect.isActive())
        return;
    // The wait used is the current delay; the doubling happens when the timer fires. With a
    // minimum of 1 and a maximum of 5, successive failures wait 1, 2, 4, 5 and 5. An accepted
    // handshake puts the delay back to the minimum.
    const double wait = m_reconnectDelay;
    m_reconnect = Scheduler::shared().after(wait, this, [this] {
        m_reconnectDelay = std::min(m_reconnectDelay * 2, m_options.configuration.reconnectDelayMax);
        // If the application has quit in the meantime the chain ends here, and checkLifecycle
        // begins again at the next start.
        if (isActive())
            initializeConnection();
    });
}

// ---- reading -------------------------------------------------------------------------------

void YouTubeMusicController::updatePlaybackInfo(Done done)
{
    // With the application gone the old track is cleared, not left on show. The callback still
    // runs, queued.
    if (!isActive()) {
        resetPlaybackState();
        finish(this, std::move(done));
        return;
    }
    QPointer<YouTubeMusicController> self(this);
    m_auth->getToken([self, done](std::optional<YouTubeMusicError> error, const QString& token) {
        if (!self)
            return;
        // Must be given an engaged optional, because it dereferences e. A rejected token is
        // forgotten so that the next getToken authorises again; this round is not repeated. The
        // callback runs here too, so done means finished and not succeeded.
        auto failed = [self, done](const std::optional<YouTubeMusicError>& e) {
            if (isAuthRequired(e))
                self->m_auth->invalidateToken();
            else if (e->kind != YouTubeMusicError::Kind::cancelled)
                diag::plain(tag + QStringLiteral("Failed to update playback info: ") + e->description());
            if (done)
                done();
        };
        if (error) {
            failed(error);
            return;
        }
        self->m_http->request(QStringLiteral("/song"), QStringLiteral("GET"), std::nullopt, token,
                              [self, done, token, failed](std::optional<YouTubeMusicError> e, const QByteArray& body) {
            if (!self)
                return;
            if (e) {
                failed(e);
                return;
            }
            QString why;
            const auto song = YouTubeMusicPlayback::fromSong(body, &why);
            if (!song) {
                failed(YouTubeMusicError{YouTubeMusicError::Kind::decodingFailed, 0, why});
                return;
            }
            self->applyPlaybackResponse(*song);
            // Asked for after "/song" has been applied, with the same token. A failure here keeps
            // the previous favourite flag, and done runs either way.
            self->m_http->request(QStringLiteral("/like-state"), QStringLiteral("GET"), std::nullopt, token,
                                  [self, done](std::optional<YouTubeMusicError> e, const QByteArray& body) {
                if (!self)
                    return;
                if (!e) {
                    const QJsonValue state = QJsonDocument::fromJson(body).object().value(QLatin1String("state"));
                    PlaybackState s = self->m_state;
                    // The case of the answer does not matter. A missing or non-string "state", or
                    // a body that is not JSON, counts as not favourite.
                    s.isFavorite = state.isString() && state.toString().toUpper() == QLatin1String("LIKE");
                    self->assign(s);
                }
                if (done)
                    done();
            });
        });
    });
}

// Runs three steps in turn: repeat mode, shuffle, then the full playback state. Since sendCommand
// calls back after failures as well, one failed step does not stop the next. Unlike
// updatePlaybackInfo, it leaves the state alone when the application is not running.
void YouTubeMusicController::refreshPlayerState(Done done)
{
    if (!isActive()) {
        finish(this, std::move(done));
        return;
    }
    QPointer<YouTubeMusicController> self(this);
    // No refresh is requested from the single steps, because the chain ends with one.
    sendCommand(QStringLiteral("/repeat-mode"), QStringLiteral("GET"), std::nullopt, false, [self, done] {
        if (!self)
            return;
        self->sendCommand(QStringLiteral("/shuffle"), QStringLiteral("GET"), std::nullopt, false, [self, done] {
            if (self)
                self->updatePlaybackInfo(done);
        });
    });
}

// Merges a record into the state. Fields that were not sent keep their present value, so a partial
// message does not blank the title or the duration.
void YouTubeMusicController::applyPlaybackResponse(const YouTubeMusicPlayback& r)
{
    PlaybackState s = m_state;
    s.isPlaying = !r.isPaused;
    if (r.title)
        s.title = *r.title;
    if (r.artist)
        s.artist = *r.artist;
    if (r.album)
        s.album = *r.album;
    if (r.elapsedSeconds)
        s.currentTime = *r.elapsedSeconds;
    if (r.songDuration)
        s.duration = *r.songDuration;
    s.lastUpdated = Scheduler::shared().wallNow();
    if (r.isShuffled)
        s.isShuffled = *r.isShuffled;
    // A number outside 0 to 2 is ignored and the mode stays as it was; 1 becomes RepeatMode::all.
    if (r.repeatMode && *r.repeatMode >= 0 && *r.repeatMode <= 2)
        s.repeatMode = *r.repeatMode == 0 ? RepeatMode::off : (*r.repeatMode == 1 ? RepeatMode::all : RepeatMode::one);
    // The record counts volume from 0 to 100 and the state from 0 to 1, so 75 is stored as 0.75.
    if (r.volume)
        s.volume = *r.volume / 100.0;
    if (s == m_state)
        return;
    assign(s);
    // Raised even when no image was sent, so that a download begun for the earlier state cannot
    // land on this one.
    ++m_artworkGeneration;
    if (r.imageSrc) {
        // Strict parsing rejects a malformed address instead of repairing it. The artwork already
        // in the state then stays.
        const QUrl url(*r.imageSrc, QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty())
            loadArtwork(url);
    }
}

void YouTubeMusicController::loadArtwork(const QUrl& url)
{
    // Remembers which change this download belongs to, for comparison when the bytes arrive.
    const quint64 generation = m_artworkGeneration;
    QPointer<YouTubeMusicController> self(this);
    m_options.fetchImage(url, this, [self, generation](std::optional<QByteArray> bytes) {
        // A download overtaken by a newer change is dropped.
        if (!self || !bytes || generation != self->m_artworkGeneration)
            return;
        // Copied on arrival, not when the download began, so that changes made in between are
        // kept.
        PlaybackState s = self->m_state;
        s.artwork = *bytes;
        self->assign(s);
    });
}

void YouTubeMusicController::handleWebSocketMessage(const QByteArray& bytes)
{
    const auto m = YouTubeMusicMessage::parse(bytes);
    if (!m) {
        // A message without a known type may still be a record in the form of a "/song" body. If
        // it is not that either, it is ignored.
        if (const auto song = YouTubeMusicPlayback::fromSong(bytes))
            applyPlaybackResponse(*song);
        return;
    }
    using T = YouTubeMusicMessage::Type;
    PlaybackState s = m_state;
    switch (m->type) {
    case T::playerInfo:
    case T::videoChanged:
    case T::playerStateChanged:
        applyPlaybackResponse(YouTubeMusicPlayback::fromPlayerInfo(m->object));
        return;
    case T::positionChanged:
        // The position and the time it was taken are set together; a message without a position
        // changes neither.
        if (const auto p = m->position()) {
            s.currentTime = *p;
            s.lastUpdated = Scheduler::shared().wallNow();
            assignIfChanged(s);
        }
        return;
    case T::volumeChanged:
        // Already a fraction from 0 to 1, so it is not divided by 100 as in applyPlaybackResponse.
        if (const auto v = m->volume())
            s.volume = *v;
        break;
    case T::repeatChanged:
        if (const auto r = m->repeatMode())
            s.repeatMode = *repeatModeFromRaw(*r);
        break;
    case T::shuffleChanged:
        if (const auto b = m->shuffle())
            s.isShuffled = *b;
        break;
    }
    s.lastUpdated = Scheduler::shared().wallNow();
    assignIfChanged(s);
}

// ---- commands ------------------------------------------------------------------------------

void YouTubeMusicController::sendCommand(const QString& path, const QString& method,
                                         const std::optional<QJsonObject>& body, bool refreshAfter, Done done)
{
    // Gets a token, sends the request, then handles the answer according to its path. The done
    // callback carries no error: it runs after failures too, but not once the controller is gone.
    QPointer<YouTubeMusicController> self(this);
    auto failed = [self, done](const YouTubeMusicError& e) {
        if (!self)
            return;
        // The rejected token is dropped so that a later call obtains a new one. The command itself
        // is not sent again.
        if (e.kind == YouTubeMusicError::Kind::authenticationRequired)
            self->m_auth->invalidateToken();
        else if (e.kind != YouTubeMusicError::Kind::cancelled)
            diag::plain(tag + QStringLiteral("Command failed: ") + e.description());
        if (done)
            done();
    };
    m_auth->getToken([self, path, method, body, refreshAfter, done, failed](std::optional<YouTubeMusicError> error,
                                                                            const QString& token) {
        if (!self)
            return;
        if (error) {
            failed(*error);
            return;
        }
        self->m_http->request(path, method, body, token,
                              [self, path, refreshAfter, done, failed](std::optional<YouTubeMusicError> e,
                                                                       const QByteArray& answer) {
            if (!self)
                return;
            if (e) {
                failed(*e);
                return;
            }
            const QJsonObject o = QJsonDocument::fromJson(answer).object();
            PlaybackState s = self->m_state;
            if (path == QLatin1String("/shuffle")) {
                const QJsonValue v = o.value(QLatin1String("state"));
                // A boolean "state" in the answer is taken as it is. After a toggle whose answer
                // lacks one, the local value is flipped, so false becomes true.
                s.isShuffled = v.isBool() ? v.toBool() : !s.isShuffled;
                self->assign(s);
            } else if (path == QLatin1String("/repeat-mode")) {
                const QJsonValue v = o.value(QLatin1String("mode"));
                if (v.isString())
                    self->applyRepeatModeString(v.toString());
            } else if (path == QLatin1String("/switch-repeat")) {
                // Works out the new mode locally, in the order off, all, one and back to off,
                // without reading the answer. The result is therefore right only if the local mode
                // was.
                s.repeatMode = s.repeatMode == RepeatMode::off ? RepeatMode::all
                             : s.repeatMode == RepeatMode::all ? RepeatMode::one
                                                               : RepeatMode::off;
                self->assign(s);
            } else if (refreshAfter && !self->m_webSocket) {
                // Without a socket no message will report the effect, so the state is read again
                // after a short wait. The refresh takes over done; returning here keeps it from
                // being called twice. The shuffle and repeat paths are handled above and do not
                // get this far.
                Scheduler::shared().after(0.1, self.data(), [self, done] {
                    if (self)
                        self->updatePlaybackInfo(done);
                });
                return;
            }
            if (done)
                done();
        });
    });
}

void YouTubeMusicController::applyRepeatModeString(const QString& mode)
{
    // The names are matched exactly, including case. An unknown name or an unchanged mode leaves
    // the state alone and emits nothing.
    std::optional<RepeatMode> r;
    if (mode == QLatin1String("NONE"))
        r = RepeatMode::off;
    else if (mode == QLatin1String("ALL"))
        r = RepeatMode::all;
    else if (mode == QLatin1String("ONE"))
        r = RepeatMode::one;
    if (!r || *r == m_state.repeatMode)
        return;
    PlaybackState s = m_state;
    s.repeatMode = *r;
    assign(s);
}

void YouTubeMusicController::setFavorite(bool favorite, Done done)
{
    QPointer<YouTubeMusicController> self(this);
    // Reads everything again after a short wait, with or without a socket, because
    // updatePlaybackInfo is what picks up the favourite flag. It passes done on, so the caller
    // hears back after that read.
    auto refreshLater = [self, done] {
        if (!self)
            return;
        Scheduler::shared().after(0.15, self.data(), [self, done] {
            if (self)
                self->updatePlaybackInfo(done);
        });
    };
    m_auth->getToken([self, favorite, done, refreshLater](std::optional<YouTubeMusicError> error, const QString& token) {
        if (!self)
            return;
        if (error) {
            diag::plain(tag + QStringLiteral("Failed to set favorite: ") + error->description());
            if (done)
                done();
            return;
        }
        // The same "/like" request serves for setting and for clearing, so it is sent only when
        // the wanted value differs from the known one. The comparison is made once the token has
        // arrived, against the state at that moment.
        if (favorite == self->m_state.isFavorite) {
            refreshLater();
            return;
        }
        self->m_http->request(QStringLiteral("/like"), QStringLiteral("POST"), std::nullopt, token,
                              [self, done, refreshLater](std::optional<YouTubeMusicError> e, const QByteArray&) {
            if (!self)
                return;
            if (e) {
                diag::plain(tag + QStringLiteral("Failed to set favorite: ") + e->description());
                if (done)
                    done();
                return;
            }
            refreshLater();
        });
    });
}

void YouTubeMusicController::seek(double seconds, Done done)
{
    sendCommand(QStringLiteral("/seek-to"), QStringLiteral("POST"), QJsonObject{{QStringLiteral("seconds"), seconds}},
                true, std::move(done));
}

void YouTubeMusicController::nextTrack(Done done)
{
    sendCommand(QStringLiteral("/next"), QStringLiteral("POST"), std::nullopt, true, std::move(done));
}

void YouTubeMusicController::previousTrack(Done done)
{
    sendCommand(QStringLiteral("/previous"), QStringLiteral("POST"), std::nullopt, true, std::move(done));
}

void YouTubeMusicController::togglePlay(Done done)
{
    // The one command that starts the application when it is not running.
    if (!isActive())
        m_options.launch(m_options.configuration.bundleIdentifier);
    sendCommand(QStringLiteral("/toggle-play"), QStringLiteral("POST"), std::nullopt, true, std::move(done));
}

void YouTubeMusicController::toggleShuffle(Done done)
{
    sendCommand(QStringLiteral("/shuffle"), QStringLiteral("POST"), std::nullopt, true, std::move(done));
}

void YouTubeMusicController::toggleRepeat(Done done)
{
    sendCommand(QStringLiteral("/switch-repeat"), QStringLiteral("POST"), std::nullopt, true, std::move(done));
}

void YouTubeMusicController::setVolume(double fraction, Done done)
{
    // NaN is handled first because std::clamp would let it through, and converting it to int is
    // undefined.
    const double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    // The request takes whole steps from 0 to 100, and fractions are cut off, not rounded: 0.555
    // gives 55, while 1.7 is clamped to 1.0 and gives 100. The local volume is not touched here;
    // it follows from a socket message or the refresh.
    const int level = int(std::trunc(clamped * 100.0));
    sendCommand(QStringLiteral("/volume"), QStringLiteral("POST"), QJsonObject{{QStringLiteral("volume"), level}}, true,
                std::move(done));
}

} // namespace tindral
