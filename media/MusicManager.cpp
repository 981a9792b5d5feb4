/*
 * Turns the playback states of one media back end at a time into the fields the views read, and
 * sends transport commands the other way. start() waits for the deprecation check,
 * setupPreferredController() picks and builds the back end, and setActiveController() queues its
 * states into updateFromPlaybackState(). A state with unknown artwork bytes is parked there until
 * a worker has decoded them, then applied again. Generation numbers drop deliveries and decodes
 * that belong to a replaced back end or cover. Position is kept as an elapsed time plus the moment
 * it was valid, and estimatedElapsedTime() works out the rest.
 */
#include "MusicManager.h"

#include "media/ArtworkDecoding.h"
#include "media/ColorLuminance.h"
#include "media/MediaApplications.h"
#include "media/MediaSettings.h"
#include "media/MprisSourceController.h"
#include "media/NowPlayingController.h"
#include "media/YouTubeMusicController.h"
#include "platform/ApplicationRegistry.h"
#include "platform/Diagnostics.h"
#include "platform/MediaPlayerBus.h"
#include "platform/OutsideText.h"
#include "shell/LabelText.h"
#include "shell/ShellServices.h"
#include "shell/ShellSettings.h"
#include "shell/SymbolImageProvider.h"
#include "shell/VessaViewCoordinator.h"

#include <QPointer>
#include <cmath>

namespace tindral {

namespace {

QString caseName(MediaControllerType type)
{
    switch (type) {
    case MediaControllerType::nowPlaying:
        return QStringLiteral("nowPlaying");
    case MediaControllerType::appleMusic:
        return QStringLiteral("appleMusic");
    case MediaControllerType::spotify:
        return QStringLiteral("spotify");
    case MediaControllerType::youtubeMusic:
        return QStringLiteral("youtubeMusic");
    }
    // Reached only by a value outside the four enumerators. Leaving out a default label lets
    // compilers warn when a new enumerator is not handled here.
    return {};
}

// Fills only the callbacks the caller left empty, so a test can replace one and keep the rest. The
// later code calls them without checking for null and relies on this having run.
MusicManager::Options withDefaults(MusicManager::Options o)
{
    if (!o.makeController) {
        o.makeController = [](MediaControllerType type) -> std::unique_ptr<MediaControllerProtocol> {
            switch (type) {
            case MediaControllerType::spotify:
                return std::make_unique<MprisSourceController>(MprisSourceController::spotify());
            case MediaControllerType::appleMusic: {
                const QString id = MprisSourceController::libraryPlayerId();
                if (!id.isEmpty())
                    return std::make_unique<MprisSourceController>(MprisSourceController::libraryPlayer(id));
                break;   // no library player: the system route
            }
            case MediaControllerType::youtubeMusic:
                return std::make_unique<YouTubeMusicController>();
            case MediaControllerType::nowPlaying:
                break;
            }
            // Serves both nowPlaying and appleMusic without a library player: their cases break
            // out of the switch instead of returning.
            return NowPlayingController::create();
        };
    }
    if (!o.checkDeprecation) {
        o.checkDeprecation = [](QObject* context, std::function<void(MediaChecker::Result)> done) {
            auto* checker = new MediaChecker(QString(), context);
            checker->checkDeprecationStatus([checker, done](MediaChecker::Result r) {
                // The checker is still running its own callback at this point, so it is deleted on
                // a later turn of the event loop rather than at once.
                checker->deleteLater();
                done(r);
            });
        };
    }
    if (!o.appIcon) {
        o.appIcon = [](const QString& id) -> std::optional<QImage> {
            const auto icon = ApplicationRegistry::shared().icon(id);
            if (!icon)
                return std::nullopt;
            const QImage image = icon->pixmap(QSize(256, 256)).toImage();
            // An icon that yields no pixels counts as no icon, which lets showAppIcon() fall back
            // to the default image.
            if (image.isNull())
                return std::nullopt;
            return image;
        };
    }
    if (!o.openApp) {
        // Tries a running player that can be raised first. If it refuses, the failure is reported
        // and no launch is attempted; launching is only for the case where there is no raisable
        // player.
        o.openApp = [](const QString& id, std::function<void(bool, const QString&)> done) {
            MediaPlayerBus& bus = MediaPlayerBus::shared();
            const auto player = bus.playerFor(id);
            if (player && player->canRaise) {
                bus.call(player->busName, mpris::rootInterface, QStringLiteral("Raise"), {},
                         [done](bool ok) { done(ok, ok ? QString() : QStringLiteral("the player refused to come forward")); });
                return;
            }
            ApplicationRegistry& registry = ApplicationRegistry::shared();
            if (!registry.application(id)) {
                // Failure with an empty text means the application is unknown. openPlayerApp()
                // tells "not found" from "could not launch" by this, so other failures need a
                // text.
                done(false, QString());
                return;
            }
            const bool ok = registry.launch(id);
            done(ok, ok ? QString() : QStringLiteral("its Exec line could not be started"));
        };
    }
    return o;
}

} // namespace

MusicManager::MusicManager() : MusicManager(Options()) {}

// The options are moved into m_options first, and the lyrics fetcher then reads m_options.lyrics,
// not the emptied parameter. This holds because m_options is declared before m_lyrics in the
// class, and members are initialised in declaration order.
MusicManager::MusicManager(Options options, QObject* parent)
    : QObject(parent),
      m_options(withDefaults(std::move(options))),
      m_animations(new VessaAnimations(this)),
      m_lyrics(new LyricsFetcher(m_options.lyrics, this)),
      m_timestampDate(QDateTime::currentDateTimeUtc())
{
    connect(m_lyrics, &LyricsFetcher::changed, this, &MusicManager::lyricsChanged);
}

void MusicManager::fetchLyrics(const QString& bundleIdentifier, const QString& title, const QString& artist)
{
    m_lyrics->fetchLyrics(bundleIdentifier, title, artist);
}

// Repacks the lines, in order, as maps with the keys "time" and "text", a form that QML can read
// without knowing LyricLine.
QVariantList MusicManager::syncedLyricsList() const
{
    QVariantList list;
    for (const LyricLine& line : m_lyrics->syncedLyrics())
        list.append(QVariantMap{{QStringLiteral("time"), line.time}, {QStringLiteral("text"), line.text}});
    return list;
}

MusicManager::~MusicManager()
{
    // Also runs when tearDown() was already called at termination. The second pass finds an
    // invalid token and no back end, so it changes nothing that matters.
    tearDown();
}

// The playback properties share this one notification, so a single call makes bindings read all of
// them again. Set related fields first and call it once afterwards.
void MusicManager::changed()
{
    emit playbackChanged();
}

void MusicManager::start()
{
    if (m_started)
        return;
    m_started = true;
    QPointer<MusicManager> self(this);
    m_controllerChangedToken = NotificationCenter::shared().addObserver(kMediaControllerChanged, this, [self](const Notification&) {
        if (self)
            self->setupPreferredController();
    });
    m_options.checkDeprecation(this, [self](MediaChecker::Result result) {
        // The check can finish after the manager is gone or torn down; going on then would bring a
        // back end to life during shutdown.
        if (!self || self->m_tornDown)
            return;
        if (const bool* deprecated = std::get_if<bool>(&result)) {
            self->setNowPlayingDeprecated(*deprecated);
            diag::plain(QStringLiteral("Deprecation check completed: ") +
                        (*deprecated ? QStringLiteral("true") : QStringLiteral("false")));
        } else {
            diag::plain(QStringLiteral("Failed to check deprecation status: ") +
                        describe(std::get<MediaCheckerError>(result)) + QStringLiteral(". Defaulting to false."));
            // A failed check counts as not deprecated, so a user who chose the system route still
            // gets it.
            self->setNowPlayingDeprecated(false);
        }
        // Must follow setNowPlayingDeprecated(), because the choice of back end reads that flag.
        // Both outcomes of the check end here.
        self->setupPreferredController();
    });
}

void MusicManager::setNowPlayingDeprecated(bool value)
{
    if (value == m_isNowPlayingDeprecated)
        return;
    m_isNowPlayingDeprecated = value;
    emit isNowPlayingDeprecatedChanged();
}

QImage MusicManager::albumArt() const
{
    if (!m_albumArt.isNull())
        return m_albumArt;
    // Rendered on first need and then shared for the life of the process. m_albumArt itself stays
    // null, so the stored state still tells "no cover" from a real one.
    static const QImage heart = [] {
        QImage image = SymbolImageProvider::render(QStringLiteral("heart.fill"), Qt::white, QSize(256, 256));
        image.setText(QStringLiteral("Description"), QStringLiteral("Album Art"));
        return image;
    }();
    return heart;
}

// Moves only the flag and notifies on a real change, which keeps two-way bindings from looping. It
// sends nothing to the player and starts neither the idle timer nor a peek.
void MusicManager::setPlaying(bool playing)
{
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    changed();
}

void MusicManager::setPlayerIdle(bool idle)
{
    if (idle == m_isPlayerIdle)
        return;
    m_isPlayerIdle = idle;
    changed();
}

// Leaves the m_lastArtwork fields alone, so the next published state is still compared with the
// last track that came from a player, not with what was written here.
void MusicManager::setTrack(const QString& songTitle, const QString& artistName)
{
    if (songTitle == m_songTitle && artistName == m_artistName)
        return;
    m_songTitle = songTitle;
    m_artistName = artistName;
    changed();
}

void MusicManager::setAlbumArt(const QImage& art, const QColor& averageColor)
{
    m_albumArt = art;
    m_avgColor = averageColor;
    changed();
}

// ---- source selection ------------------------------------------------------------------

void MusicManager::setupPreferredController()
{
    if (m_tornDown)
        return;
    const MediaControllerType setting = read(keys::mediaController);
    diag::plain(QStringLiteral("Preferred Media Controller: ") + caseName(setting));
    MediaControllerType wanted = setting;
    if (wanted == MediaControllerType::nowPlaying && m_isNowPlayingDeprecated)
        wanted = MediaControllerType::appleMusic;

    // The old back end goes first: its subscription and its work end with it.
    m_active.reset();
    // Moved on here as well as in setActiveController(), because the function may return without a
    // new back end; states still queued from the old one must not be applied then either.
    ++m_activeGeneration;
    std::unique_ptr<MediaControllerProtocol> controller;
    if (!(wanted == MediaControllerType::nowPlaying && m_isNowPlayingDeprecated))
        controller = m_options.makeController(wanted);
    // Second choice when the wanted back end cannot be made. For example, if the factory returns
    // null for youtubeMusic, appleMusic is tried, and if that is null too the manager stays
    // without a back end. A failed appleMusic is not tried twice.
    if (!controller && wanted != MediaControllerType::appleMusic)
        controller = m_options.makeController(MediaControllerType::appleMusic);
    if (!controller)
        return;
    setActiveController(std::move(controller));
}

void MusicManager::setActiveController(std::unique_ptr<MediaControllerProtocol> controller)
{
    // A flip or decode begun for the previous source must not touch the fields once the new source
    // takes over.
    m_flipWorkItem.cancel();
    forgetArtworkDecoding();
    m_active = std::move(controller);
    // The number is captured by the delivery lambda. If it was 6 and another back end raises it to
    // 7, a state still queued under 6 is discarded.
    const quint64 generation = ++m_activeGeneration;
    if (!m_active)
        return;
    MediaControllerProtocol* c = m_active.get();
    QPointer<MusicManager> self(this);
    // Deliveries are applied on a later turn, and only while this back end is the active one.
    auto deliver = [self, generation](const PlaybackState& state) {
        if (self && self->m_activeGeneration == generation && self->m_active)
            self->updateFromPlaybackState(state);
    };
    connect(c, &MediaControllerProtocol::playbackStateChanged, this, deliver, Qt::QueuedConnection);
    // The signal only reports changes from now on, so the state the back end already holds is
    // delivered once by hand, through the same queue and the same generation check.
    QMetaObject::invokeMethod(this, [deliver, state = c->playbackState()] { deliver(state); }, Qt::QueuedConnection);
    if (m_canFavoriteTrack != c->supportsFavorite()) {
        m_canFavoriteTrack = c->supportsFavorite();
        changed();
    }
    // Asks for fresh data on a later turn, by which time this function has returned and the back
    // end is fully in place. refreshPlaybackState() looks up the active back end again itself.
    Scheduler::shared().soon([self] {
        if (self)
            self->refreshPlaybackState();
    });
}

void MusicManager::refreshPlaybackState()
{
    if (!m_active || !m_active->isActive())
        return;
    // YouTube Music reads its repeat and shuffle modes first.
    if (auto* youtube = qobject_cast<YouTubeMusicController*>(m_active.get()))
        youtube->refreshPlayerState();
    else
        m_active->updatePlaybackInfo();
}

void MusicManager::tearDown()
{
    // Set first: setupPreferredController() and the deprecation callback test it, so neither can
    // create a back end after this point.
    m_tornDown = true;
    m_debounceIdleTask.cancel();
    if (m_controllerChangedToken.isValid()) {
        NotificationCenter::shared().removeObserver(m_controllerChangedToken);
        m_controllerChangedToken = ObserverToken();
    }
    m_flipWorkItem.cancel();
    forgetArtworkDecoding();
    // Deliveries already in the event queue compare against this number and drop out, even though
    // the object they came from is about to be destroyed.
    ++m_activeGeneration;
    m_active.reset();
}

// ---- applying a state ------------------------------------------------------------------

void MusicManager::updateFromPlaybackState(const PlaybackState& state)
{
    // What a player names is shown on one line: its control characters and direction
    // overrides go before any view or comparison sees it, and so does all of it past what a
    // label lays out (a player may name a song with megabytes).
    PlaybackState s = state;
    s.title = singleLineLabel(state.title);
    s.artist = singleLineLabel(state.artist);
    s.album = singleLineLabel(state.album);
    // A preview is not treated as a track: whatever was shown is cleared and none of the preview's
    // own fields are taken over.
    if (s.isPreview) {
        resetTrackInfo();
        return;
    }
    // True only for non-empty bytes that match neither the cover on display nor the last decode.
    // After a decode the parked state comes back through here, matches m_decoded and goes on,
    // which is what ends the loop.
    const bool newBytes = s.artwork && !s.artwork->isEmpty() && !(m_artworkData && *m_artworkData == *s.artwork) &&
                          !(m_decoded && m_decoded->bytes == *s.artwork);
    if (newBytes) {
        m_waitingState = s;
        // If the same bytes are already being decoded, only the parked state is replaced. Say
        // three states for one song arrive during a decode: the worker runs once and the third
        // state is the one applied.
        if (!m_decodingBytes || *m_decodingBytes != *s.artwork)
            decodeArtwork(*s.artwork);
        return;
    }
    // A newer state without new bytes goes first; a decode under way only fills the cache.
    m_waitingState.reset();
    bool dirty = false;
    const bool wantsPeek = s.isPlaying && !s.title.isEmpty() && !s.artist.isEmpty();

    if (s.isPlaying != m_isPlaying) {
        diag::plain(QStringLiteral("Playback state changed: ") +
                    (s.isPlaying ? QStringLiteral("Playing") : QStringLiteral("Paused")));
        // Has to be set before the two calls below: triggerMusicSneakPeek() returns at once unless
        // m_isPlaying is true, and the idle timer reads it when it fires.
        m_isPlaying = s.isPlaying;
        dirty = true;
        updateIdleState(s.isPlaying);
        if (wantsPeek)
            triggerMusicSneakPeek();
    }

    // The source is part of the identity, so the same song in another player counts as a new
    // track. With no identifier stored, as at start or after resetTrackInfo(), the next state
    // counts as new whatever it names.
    const bool trackChanged = s.title != m_lastArtworkTitle || s.artist != m_lastArtworkArtist ||
                              s.album != m_lastArtworkAlbum || !m_lastArtworkBundleIdentifier ||
                              *m_lastArtworkBundleIdentifier != s.bundleIdentifier;

    // Artwork that is empty or does not decode counts as none, so a new track never keeps
    // the previous cover. Bytes equal to those shown are known to decode; other bytes are
    // decoded on a worker first (the state waits for them, see decodeArtwork).
    std::optional<QByteArray> artwork = s.artwork;
    QImage decoded;
    std::optional<QColor> decodedColour;
    if (artwork && artwork->isEmpty()) {
        artwork.reset();
    } else if (artwork && m_artworkData && *m_artworkData == *artwork) {
        decoded = m_albumArt;
    } else if (artwork) {
        // m_decoded is certain to hold a value here: non-empty bytes that differ from the
        // displayed ones got past newBytes only by being equal to m_decoded->bytes.
        decoded = m_decoded->image;
        decodedColour = m_decoded->colour;
        if (decoded.isNull())
            artwork.reset();
    }

    bool applied = true;   // the branch below did not skip
    if (artwork) {
        // New bytes change the cover even when the track is the same, as when a player sends the
        // artwork after the title.
        if (!m_artworkData || *m_artworkData != *artwork) {
            triggerFlipAnimation();
            applyArtwork(decoded, false, decodedColour);
        } else if (trackChanged) {
            triggerFlipAnimation();
        } else {
            applied = false;
        }
    } else if (trackChanged) {
        triggerFlipAnimation();
        showAppIcon(s.bundleIdentifier);
    } else {
        // Same track and no usable artwork: the cover or icon on display stays. A player that
        // leaves the artwork out of a later update therefore does not blank it.
        applied = false;
    }

    if (applied) {
        // Holds nothing when the icon or default image was chosen, so bytes that arrive later for
        // this track are seen as different and applied.
        m_artworkData = artwork;
        // The identity names the track whose artwork is shown; consecutive tracks with the
        // same cover move it too, so the flip and the peek happen once per track.
        m_lastArtworkTitle = s.title;
        m_lastArtworkArtist = s.artist;
        m_lastArtworkAlbum = s.album;
        m_lastArtworkBundleIdentifier = s.bundleIdentifier;
        if (wantsPeek)
            triggerMusicSneakPeek();
        fetchLyrics(s.bundleIdentifier, s.title, s.artist);
        dirty = true;
    }

    // An empty title is ignored while paused and accepted while playing. A player that clears its
    // data on pause thus keeps its last song on display. Artist and duration follow the same rule
    // below.
    if (!s.title.isEmpty() || s.isPlaying) {
        dirty |= m_songTitle != s.title;
        m_songTitle = s.title;
    }
    if (!s.artist.isEmpty() || s.isPlaying) {
        dirty |= m_artistName != s.artist;
        m_artistName = s.artist;
    }
    if (m_album != s.album) {
        m_album = s.album;
        dirty = true;
    }
    if (m_elapsedTime != s.currentTime) {
        m_elapsedTime = s.currentTime;
        dirty = true;
    }
    if (s.duration > 0 || s.isPlaying) {
        dirty |= m_songDuration != s.duration;
        m_songDuration = s.duration;
    }
    if (m_playbackRate != s.playbackRate) {
        m_playbackRate = s.playbackRate;
        dirty = true;
    }
    if (m_isShuffled != s.isShuffled) {
        m_isShuffled = s.isShuffled;
        dirty = true;
    }
    // Volume support is read again only when the source changes, since it is taken to belong to
    // the source. The optional is empty at first, so the first state enters here even with an
    // empty identifier.
    if (!m_bundleIdentifier || *m_bundleIdentifier != s.bundleIdentifier) {
        m_bundleIdentifier = s.bundleIdentifier;
        m_volumeControlSupported = m_active ? m_active->supportsVolumeControl() : false;
        dirty = true;
    }
    if (m_repeatMode != s.repeatMode) {
        m_repeatMode = s.repeatMode;
        dirty = true;
    }
    if (m_isFavoriteTrack != s.isFavorite) {
        m_isFavoriteTrack = s.isFavorite;
        dirty = true;
    }
    if (m_volume != s.volume) {
        m_volume = s.volume;
        dirty = true;
    }
    // Belongs with m_elapsedTime: the position estimate counts from this moment, so the two have
    // to come from the same state.
    if (m_timestampDate != s.lastUpdated) {
        m_timestampDate = s.lastUpdated;
        dirty = true;
    }
    // One notification for the field writes above. The artwork and idle helpers may already have
    // sent their own, at a time when the later fields still had their old values.
    if (dirty)
        changed();
}

// With the coloured spectrogram setting on, the colour found by the decoder is preferred, then one
// computed here from the image, then white. With it off, m_avgColor keeps its earlier value.
void MusicManager::applyArtwork(const QImage& image, bool isAppIcon, std::optional<QColor> colour)
{
    m_usingAppIconForArtwork = isAppIcon;
    m_albumArt = image;
    if (read(keys::coloredSpectrogram))
        m_avgColor = (colour ? colour : averageColor(image)).value_or(QColor(Qt::white));
    changed();
}

void MusicManager::decodeArtwork(const QByteArray& bytes)
{
    // Starting a new decode makes an earlier one stale: its completion sees a different number and
    // returns without storing anything. The work itself is not stopped.
    const quint64 generation = ++m_decodeGeneration;
    m_decodingBytes = bytes;
    auto result = std::make_shared<artwork::Decoded>();
    QPointer<MusicManager> self(this);
    Scheduler::shared().background([bytes, result] { *result = artwork::decode(bytes); },
                                   [self, generation, bytes, result] {
                                       if (!self || generation != self->m_decodeGeneration)
                                           return;
                                       self->m_decodingBytes.reset();
                                       // Stored before the parked state is applied again.
                                       // Otherwise updateFromPlaybackState() would take the bytes
                                       // for new and start another decode.
                                       self->m_decoded = DecodedArtwork{bytes, result->image, result->averageColor};
                                       // The exchange empties the slot before the call, so the
                                       // state is applied once and a state parked during the call
                                       // is not overwritten. A null image is stored too, so bytes
                                       // that are no picture are not decoded again for the next
                                       // state.
                                       if (auto waiting = std::exchange(self->m_waitingState, std::nullopt))
                                           self->updateFromPlaybackState(*waiting);
                                   });
}

// Discards the running decode's result and the state that waits for it. m_decoded is kept, since
// finished pictures are looked up by their bytes and stay correct for a new source.
void MusicManager::forgetArtworkDecoding()
{
    ++m_decodeGeneration;
    m_decodingBytes.reset();
    m_waitingState.reset();
}

void MusicManager::showAppIcon(const QString& bundleIdentifier)
{
    const std::optional<QImage> icon = bundleIdentifier.isEmpty() ? std::nullopt : m_options.appIcon(bundleIdentifier);
    if (icon) {
        applyArtwork(*icon, true);
        return;
    }
    // No icon: the default image rather than the previous track's cover or application.
    m_albumArt = QImage();
    m_usingAppIconForArtwork = false;
    if (read(keys::coloredSpectrogram))
        m_avgColor = QColor(Qt::white);
    changed();
}

// Clears to empty texts, not to the placeholders, and also clears the stored track identity, so
// the same song returning after a preview flips and fetches lyrics again. Idle is set directly,
// which is why the pending idle timer is cancelled first.
void MusicManager::resetTrackInfo()
{
    forgetArtworkDecoding();
    m_debounceIdleTask.cancel();
    m_isPlaying = false;
    m_isPlayerIdle = true;
    m_songTitle.clear();
    m_artistName.clear();
    m_album.clear();
    m_songDuration = 0;
    m_elapsedTime = 0;
    m_artworkData.reset();
    m_albumArt = QImage();
    m_usingAppIconForArtwork = false;
    m_lastArtworkTitle.clear();
    m_lastArtworkArtist.clear();
    m_lastArtworkAlbum.clear();
    m_lastArtworkBundleIdentifier.reset();
    changed();
}

// Playing ends idleness at once, while pausing is judged only after the configured wait. A new
// call cancels the earlier timer, so quick pause and play presses leave just the last one in
// effect.
void MusicManager::updateIdleState(bool playing)
{
    m_debounceIdleTask.cancel();
    if (playing) {
        setPlayerIdle(false);
        return;
    }
    QPointer<MusicManager> self(this);
    // A negative setting is treated as no wait.
    const double wait = std::max(0.0, read(keys::waitInterval));
    m_debounceIdleTask = Scheduler::shared().after(wait, this, [self] {
        if (!self || self->m_isPlaying)
            return;
        // A paused player with something to show is not idle. A duration of 200 gives idle false;
        // a duration of 0 with the placeholder title gives idle true. The artist is not
        // considered.
        const bool hasContent = self->m_songDuration > 0 ||
                                (!self->m_songTitle.isEmpty() && self->m_songTitle != placeholder::title);
        self->setPlayerIdle(!hasContent);
    });
}

// Callers must have set m_isPlaying already. The style setting picks between the expanding view
// and the sneak peek; focus mode suppresses both. The view is opened on a later turn, with a
// guarded pointer in case the coordinator is gone by then.
void MusicManager::triggerMusicSneakPeek()
{
    if (!m_isPlaying || !read(keys::enableSneakPeek))
        return;
    VessaViewCoordinator& coordinator = VessaViewCoordinator::shared();
    QPointer<VessaViewCoordinator> target(&coordinator);
    if (read(keys::sneakPeekStyles) == SneakPeekStyle::inlineStyle) {
        if (ShellServices::shared().focusModeEnabled())
            return;
        Scheduler::shared().soon([target] {
            if (target)
                target->assignExpandingView(ExpandedItem{true, SneakContentType::music, 0, BrowserType::chromium});
        });
        return;
    }
    coordinator.setSneakPeekDuration(1.5);
    if (ShellServices::shared().focusModeEnabled())
        return;
    Scheduler::shared().soon([target] {
        if (target)
            target->setSneakPeek(true, SneakContentType::music, 0, QString());
    });
}

void MusicManager::triggerFlipAnimation()
{
    // Several changes within one turn give one flip, because a flip that has not begun is
    // replaced. Once begun, m_isFlipping stays true for 0.2 seconds and both edges are notified.
    m_flipWorkItem.cancel();
    QPointer<MusicManager> self(this);
    m_flipWorkItem = Scheduler::shared().soon([self] {
        if (!self)
            return;
        self->m_isFlipping = true;
        self->changed();
        Scheduler::shared().after(0.2, self.data(), [self] {
            if (!self)
                return;
            self->m_isFlipping = false;
            self->changed();
        });
    });
}

// ---- transport and position ------------------------------------------------------------

double MusicManager::estimatedElapsedTime(const QDateTime& at) const
{
    if (m_isPlaying) {
        const double since = m_timestampDate.isValid() ? m_timestampDate.msecsTo(at) / 1000.0 : 0.0;
        // Elapsed 40 stamped 10 seconds ago at rate 1.5 gives 10 * 1.5 + 40 = 55. With a duration
        // of 50 the result is 50, and with an unknown duration of 0 it is 0. Overflow or a
        // negative result, as when the clock was set back, becomes 0.
        double e = since * m_playbackRate + m_elapsedTime;
        if (!std::isfinite(e) || e < 0)
            e = 0;
        return e > m_songDuration ? m_songDuration : e;
    }
    return std::min(m_songDuration, m_elapsedTime);
}

double MusicManager::estimatedElapsedTimeNow() const
{
    return estimatedElapsedTime(Scheduler::shared().wallNow());
}

bool MusicManager::canSeek() const
{
    if (m_active)
        return m_active->supportsSeeking();
    // Without a back end to ask, the last known source decides: Firefox is refused, and any other
    // source or none is allowed.
    return !(m_bundleIdentifier && isFirefoxSource(*m_bundleIdentifier));
}

bool MusicManager::hasNowPlayingContent() const
{
    if (m_isPlaying || !m_isPlayerIdle || m_songDuration > 0)
        return true;
    return (!m_songTitle.isEmpty() && m_songTitle != placeholder::title) ||
           (!m_artistName.isEmpty() && m_artistName != placeholder::artist);
}

// Looks up the back end when the later turn runs, not when the command is given, so a command
// issued just before a switch goes to the new back end, or nowhere if there is none.
template<typename F>
void MusicManager::withController(F f)
{
    QPointer<MusicManager> self(this);
    Scheduler::shared().soon([self, f] {
        if (self && self->m_active)
            f(*self->m_active);
    });
}

void MusicManager::togglePlay()
{
    withController([](MediaControllerProtocol& c) { c.togglePlay(); });
}

// For browser sources the buttons jump 15 seconds instead of changing track: at 40 seconds next
// goes to 55 and previous to 25. If the source cannot seek, the press does nothing.
void MusicManager::nextTrack()
{
    if (m_bundleIdentifier && isBrowserSource(*m_bundleIdentifier)) {
        skip(browserSkip);
        return;
    }
    withController([](MediaControllerProtocol& c) { c.nextTrack(); });
}

void MusicManager::previousTrack()
{
    if (m_bundleIdentifier && isBrowserSource(*m_bundleIdentifier)) {
        skip(-browserSkip);
        return;
    }
    withController([](MediaControllerProtocol& c) { c.previousTrack(); });
}

void MusicManager::seek(double seconds)
{
    if (!canSeek())
        return;
    // Negative, NaN and infinite requests become 0. The cap below applies only to a known
    // duration, as a cap at 0 would send every seek to the start.
    double target = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    if (m_songDuration > 0 && target > m_songDuration)
        target = m_songDuration;
    // The new position is shown before the player answers. The timestamp must move with it:
    // setting 60 under a stamp 30 seconds old would make a playing track read 90 at rate 1.
    m_elapsedTime = target;
    m_timestampDate = Scheduler::shared().wallNow();
    changed();
    withController([target](MediaControllerProtocol& c) { c.seek(target); });
}

void MusicManager::skip(double seconds)
{
    if (!canSeek())
        return;
    // Starts from the estimate, because m_elapsedTime is only as recent as the last state or seek.
    double target = estimatedElapsedTimeNow() + seconds;
    if (!std::isfinite(target) || target < 0)
        target = 0;
    if (m_songDuration > 0 && target > m_songDuration)
        target = m_songDuration;
    m_elapsedTime = target;
    m_timestampDate = Scheduler::shared().wallNow();
    seek(target);
}

// Meant for dragging, where targets come faster than a player can answer. With a seek to 10 under
// way, requests for 20 and 30 leave only 30 to be sent next. Unlike seek(), it does not touch
// m_elapsedTime.
void MusicManager::requestSeek(double seconds)
{
    if (!canSeek())
        return;
    m_pendingScrubTarget = seconds;
    if (m_scrubInFlight)
        return;
    m_scrubInFlight = true;
    QPointer<MusicManager> self(this);
    Scheduler::shared().soon([self] {
        if (self)
            self->scrubStep();
    });
}

void MusicManager::scrubStep()
{
    // One seek outstanding at a time; the latest target goes next.
    if (!m_pendingScrubTarget || !m_active) {
        // The chain ends here, when no target is left or the back end has gone. Clearing the flag
        // lets the next requestSeek() start a new chain.
        m_pendingScrubTarget.reset();
        m_scrubInFlight = false;
        return;
    }
    const double target = *m_pendingScrubTarget;
    // Cleared before the seek is sent, so a target that arrives while it is under way is kept for
    // the next step rather than erased.
    m_pendingScrubTarget.reset();
    QPointer<MusicManager> self(this);
    m_active->seek(target, [self] {
        if (self)
            self->scrubStep();
    });
}

void MusicManager::openPlayerApp()
{
    if (!m_bundleIdentifier || m_bundleIdentifier->isEmpty()) {
        diag::plain(QStringLiteral("Error: appBundleIdentifier is nil"));
        return;
    }
    // Copied because the source may change before the callback reports, and the message should
    // name the application that was asked for.
    const QString id = *m_bundleIdentifier;
    m_options.openApp(id, [id](bool ok, const QString& error) {
        if (ok)
            diag::plain(QStringLiteral("Launched app with bundle ID: ") + id);
        else if (error.isEmpty())
            diag::plain(QStringLiteral("Failed to find app with bundle ID: ") + id);
        else
            diag::plain(QStringLiteral("Failed to launch app with bundle ID: ") + id + QStringLiteral(", error: ") + error);
    });
}

} // namespace tindral
