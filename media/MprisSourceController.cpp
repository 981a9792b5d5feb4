/*
 * Turns the reports of one MPRIS player into published playback states and carries commands back
 * to it. A change on the bus leads to updatePlaybackInfo, which asks for the position, builds a
 * state from the newest report and publishes it; a new cover address then starts a download that
 * publishes a second state with the picture. Commands that are sent go through callPlayer or
 * setPlayerProperty to afterCommand, where the profile decides whether and when a refresh follows.
 * Asynchronous callbacks hold the controller through a QPointer, and m_fetchGeneration tells the
 * current download from a superseded one.
 */
#include "MprisSourceController.h"

#include "media/ArtworkLoader.h"
#include "platform/ApplicationRegistry.h"
#include "platform/DefaultApplications.h"
#include "platform/MediaPlayerBus.h"
#include "platform/Scheduler.h"
#include "shell/ArtworkService.h"

#include <QDBusObjectPath>
#include <cmath>

namespace tindral {

namespace {

QString orUnknown(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("Unknown") : text;
}

void defaultFetchImage(const QUrl& url, QObject* context, MprisSourceController::ImageDone done)
{
    // A player's cover in its own cache folder or on the web, through the one artwork loader
    // (regular files only, 8 MiB at most, never blocking this thread).
    artwork::LoadOptions options;
    options.network = ImageService::shared().network();
    artwork::load(url, options, context, std::move(done));
}

} // namespace

// Next and togglePlay are not in refreshAfter, so their callbacks run as soon as the call is
// answered, and the new state arrives through the bus's own report.
MprisSourceController::Profile MprisSourceController::spotify()
{
    Profile p;
    p.applicationId = QStringLiteral("spotify");
    p.bundleIdentifier = QStringLiteral("spotify");
    p.commandUpdateDelay = 0.025;
    p.refreshAfter = {Command::seek, Command::previous, Command::shuffle, Command::repeat, Command::volume};
    p.repeat = RepeatStyle::onOff;
    return p;
}

// The delay counts for shuffle, repeat and volume; seek skips it. An entry in refreshAtOnce works
// only if refreshAfter holds it too, because afterCommand tests refreshAfter first.
MprisSourceController::Profile MprisSourceController::libraryPlayer(const QString& applicationId)
{
    Profile p;
    p.applicationId = applicationId;
    p.bundleIdentifier = applicationId;
    p.commandUpdateDelay = 0.15;
    p.refreshAfter = {Command::seek, Command::shuffle, Command::repeat, Command::volume};
    p.refreshAtOnce = {Command::seek};
    p.repeat = RepeatStyle::cycle;
    return p;
}

QString MprisSourceController::libraryPlayerId()
{
    return defaultApplicationFor(
        QStringList{QStringLiteral("audio/mpeg"), QStringLiteral("audio/flac"), QStringLiteral("audio/x-vorbis+ogg"),
                    QStringLiteral("audio/ogg"), QStringLiteral("audio/x-wav")},
        [](const QString& id) { return ApplicationRegistry::shared().application(id).has_value(); });
}

MprisSourceController::MprisSourceController(Profile profile) : MprisSourceController(std::move(profile), Options{}) {}

// The initialiser of m_bus reads m_options, so m_options must stay declared before m_bus in the
// class.
MprisSourceController::MprisSourceController(Profile profile, Options options, QObject* parent)
    : MediaControllerProtocol(parent),
      m_profile(std::move(profile)),
      m_options(std::move(options)),
      m_bus(m_options.bus ? m_options.bus : &MediaPlayerBus::shared())
{
    if (!m_options.fetchImage)
        m_options.fetchImage = defaultFetchImage;
    m_state = PlaybackState::placeholderState(m_profile.bundleIdentifier);
    m_state.lastUpdated = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // Every change the bus reports leads to one refresh.
    connect(m_bus, &MediaPlayerBus::playersChanged, this, [this] { updatePlaybackInfo(); });
    QPointer<MprisSourceController> self(this);
    // Queued, so the first refresh runs after the constructor has returned and the creator has had
    // a chance to connect to playbackStateChanged.
    QMetaObject::invokeMethod(this, [self] {
        if (self && self->isActive())
            self->updatePlaybackInfo();
    }, Qt::QueuedConnection);
}

MprisSourceController::~MprisSourceController() = default;

// Looks the player up again on each call. After an asynchronous step callers must ask again, as
// the player may have gone or changed track.
std::optional<MprisPlayer> MprisSourceController::player() const
{
    return m_bus->playerFor(m_profile.applicationId);
}

// With no player the answer is yes; a player that is present must be controllable and report a
// volume.
bool MprisSourceController::supportsVolumeControl() const
{
    const auto p = player();
    return !p || (p->canControl && p->volume.has_value());
}

bool MprisSourceController::supportsSeeking() const
{
    const auto p = player();
    return !p || p->canSeek;
}

bool MprisSourceController::isActive() const
{
    return player().has_value();
}

// The state is stored before the signal, so a slot that calls playbackState() sees the same values
// it was handed.
void MprisSourceController::publish(const PlaybackState& state)
{
    m_state = state;
    emit playbackStateChanged(m_state);
}

void MprisSourceController::updatePlaybackInfo(Done done)
{
    const auto p = player();
    // Without a player nothing is published and the last state stays. The callback still runs, but
    // queued, not inside this call.
    if (!p) {
        later(this, std::move(done));
        return;
    }
    QPointer<MprisSourceController> self(this);
    m_bus->readPosition(p->busName, [self, done = std::move(done)](std::optional<qint64> position) {
        if (!self)
            return;
        const auto p = self->player();   // the newest report, after the read
        if (!p) {
            if (done)
                done();
            return;
        }
        PlaybackState s;
        s.bundleIdentifier = self->m_profile.bundleIdentifier;
        s.isPlaying = p->isPlaying();
        s.title = orUnknown(p->title());
        // Several artists become one line, "A, B"; an empty list joins to an empty text and so
        // becomes "Unknown".
        s.artist = orUnknown(p->artists().join(QStringLiteral(", ")));
        s.album = orUnknown(p->album());
        // MPRIS counts in microseconds and the state in seconds: 83500000 becomes 83.5. A failed
        // position read counts as 0.
        s.currentTime = double(position.value_or(0)) / 1'000'000.0;
        s.duration = double(p->lengthMicroseconds()) / 1'000'000.0;
        s.playbackRate = 1.0;
        s.isShuffled = p->shuffle.value_or(false);
        // With the onOff style a player that repeats one track is shown as repeating all, since
        // that style has no third state. toggleRepeat agrees: from "Track" it goes to "None".
        if (p->loopStatus == QLatin1String("Track"))
            s.repeatMode = self->m_profile.repeat == RepeatStyle::onOff ? RepeatMode::all : RepeatMode::one;
        else if (p->loopStatus == QLatin1String("Playlist"))
            s.repeatMode = RepeatMode::all;
        else
            s.repeatMode = RepeatMode::off;
        s.volume = p->volume.value_or(0.5);
        s.lastUpdated = Scheduler::shared().wallNow();
        const QString address = p->artUrl();
        // The picture is kept while its address stays the same.
        if (self->m_lastArtworkURL && *self->m_lastArtworkURL == address)
            s.artwork = self->m_state.artwork;
        // Published before any download starts, so the new track shows at once and fetchArtwork's
        // callback finds this state in m_state.
        self->publish(s);
        const QUrl url(address, QUrl::StrictMode);
        if (address.isEmpty() || !url.isValid()) {
            // With no usable address, raising the generation makes a download still running for
            // the previous cover end without effect.
            self->m_fetchingAddress.clear();
            ++self->m_fetchGeneration;
        } else if (!(self->m_lastArtworkURL == address && s.artwork) && self->m_fetchingAddress != address) {
            // Reached when this address has no picture in the state and is not already being
            // downloaded. The check for the picture itself matters when tracks go A, B, A and B's
            // cover never arrived: the address still matches A, but the picture was dropped with
            // B.
            self->fetchArtwork(address);
        }
        if (done)
            done();
    });
}

void MprisSourceController::fetchArtwork(const QString& address)
{
    const quint64 generation = ++m_fetchGeneration;   // a running download is abandoned
    m_fetchingAddress = address;
    QPointer<MprisSourceController> self(this);
    m_options.fetchImage(QUrl(address), this, [self, generation, address](std::optional<QByteArray> bytes) {
        // This test must come before the address is cleared; otherwise a late result would erase
        // the mark of the newer download and let it be started twice.
        if (!self || generation != self->m_fetchGeneration)
            return;
        self->m_fetchingAddress.clear();
        if (!bytes)
            return;   // silent; the next refresh tries again
        // The picture goes on the newest state, and only while it still shows that address's
        // track: a download that ends after a newer track arrived is dropped.
        const auto p = self->player();
        if (!p || p->artUrl() != address)
            return;
        // Copying the whole state keeps currentTime together with the lastUpdated it was read at;
        // only the picture is new.
        PlaybackState s = self->m_state;
        s.artwork = *bytes;
        // Recorded only on success, so a failed address is never taken for one whose picture is
        // held.
        self->m_lastArtworkURL = address;
        self->publish(s);
    });
}

// Runs the callback on a later turn of the event loop. An empty callback is ignored, and Qt drops
// the call if the context is destroyed first.
void MprisSourceController::later(QObject* context, Done done)
{
    if (!done)
        return;
    QMetaObject::invokeMethod(context, [done = std::move(done)] { done(); }, Qt::QueuedConnection);
}

// Ends a command. Without a refresh the callback runs right here; with one it is handed on to
// updatePlaybackInfo and runs after the state has been read.
void MprisSourceController::afterCommand(Command command, bool sent, Done done)
{
    if (!sent || !m_profile.refreshAfter.contains(command)) {
        if (done)
            done();
        return;
    }
    if (m_profile.refreshAtOnce.contains(command)) {
        updatePlaybackInfo(std::move(done));
        return;
    }
    QPointer<MprisSourceController> self(this);
    Scheduler::shared().after(m_profile.commandUpdateDelay, this, [self, done = std::move(done)]() mutable {
        if (self)
            self->updatePlaybackInfo(std::move(done));
    });
}

void MprisSourceController::callPlayer(Command command, const QString& method, const QVariantList& args, Done done)
{
    const auto p = player();
    if (!p) {
        // Nothing to ask; a refresh still runs where the command would have had one.
        afterCommand(command, true, std::move(done));
        return;
    }
    QPointer<MprisSourceController> self(this);
    // The result of the call is ignored: after a refused command a refresh shows what the player
    // really does.
    m_bus->call(p->busName, mpris::playerInterface, method, args, [self, command, done = std::move(done)](bool) mutable {
        if (self)
            self->afterCommand(command, true, std::move(done));
    });
}

void MprisSourceController::setPlayerProperty(Command command, const QString& property, const QVariant& value, Done done)
{
    const auto p = player();
    if (!p) {
        afterCommand(command, true, std::move(done));
        return;
    }
    QPointer<MprisSourceController> self(this);
    m_bus->setProperty(p->busName, property, value, [self, command, done = std::move(done)](bool) mutable {
        if (self)
            self->afterCommand(command, true, std::move(done));
    });
}

void MprisSourceController::setFavorite(bool, Done done)
{
    // MPRIS has no way to mark a favourite: nothing is sent.
    later(this, std::move(done));
}

// With no player the callback runs at once, without a refresh. With a player but no track id, or a
// time that is NaN or infinite, nothing is sent, yet the usual refresh follows.
void MprisSourceController::seek(double seconds, Done done)
{
    const auto p = player();
    if (!p || p->trackId().isEmpty() || !std::isfinite(seconds)) {
        afterCommand(Command::seek, p.has_value(), std::move(done));
        return;
    }
    // Negative times become 0; 12.5 seconds becomes 12500000. The finite check above must come
    // first, because converting NaN or infinity to an integer is undefined.
    const qint64 us = qint64(std::max(0.0, seconds) * 1'000'000.0);
    // The track id is wrapped as an object path because D-Bus gives paths a type of their own,
    // distinct from strings.
    callPlayer(Command::seek, QStringLiteral("SetPosition"),
               {QVariant::fromValue(QDBusObjectPath(p->trackId())), qlonglong(us)}, std::move(done));
}

void MprisSourceController::nextTrack(Done done)
{
    callPlayer(Command::next, QStringLiteral("Next"), {}, std::move(done));
}

void MprisSourceController::previousTrack(Done done)
{
    callPlayer(Command::previous, QStringLiteral("Previous"), {}, std::move(done));
}

void MprisSourceController::togglePlay(Done done)
{
    callPlayer(Command::togglePlay, QStringLiteral("PlayPause"), {}, std::move(done));
}

void MprisSourceController::toggleShuffle(Done done)
{
    const auto p = player();
    // The player's own report goes before the last published state, which may be older.
    const bool now = p ? p->shuffle.value_or(m_state.isShuffled) : m_state.isShuffled;
    setPlayerProperty(Command::shuffle, QStringLiteral("Shuffle"), !now, std::move(done));
}

// Works from the player's reported loop status, not from m_state, where the onOff style has
// already merged "Track" into all. An empty status counts as off, so both styles then ask for
// "Playlist".
void MprisSourceController::toggleRepeat(Done done)
{
    const auto p = player();
    const QString now = p ? p->loopStatus : QString();
    QString next;
    if (m_profile.repeat == RepeatStyle::onOff) {
        next = (now.isEmpty() || now == QLatin1String("None")) ? QStringLiteral("Playlist") : QStringLiteral("None");
    } else if (now == QLatin1String("Playlist")) {
        next = QStringLiteral("Track");
    } else if (now == QLatin1String("Track")) {
        next = QStringLiteral("None");
    } else {
        next = QStringLiteral("Playlist");
    }
    setPlayerProperty(Command::repeat, QStringLiteral("LoopStatus"), next, std::move(done));
}

// The negated comparison also catches NaN, which gives 0. For example 0.456 becomes 45.6, is cut
// to 45 and returns 0.45, while -0.2 is raised to 0 first.
double MprisSourceController::wholePercent(double fraction)
{
    if (!(fraction < 1.0))
        return std::isnan(fraction) ? 0.0 : 1.0;
    return std::trunc(std::max(0.0, fraction) * 100.0) / 100.0;
}

void MprisSourceController::setVolume(double fraction, Done done)
{
    setPlayerProperty(Command::volume, QStringLiteral("Volume"), wholePercent(fraction), std::move(done));
}

} // namespace tindral
