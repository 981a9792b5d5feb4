/*
 * Follows the media player the adapter program reports and passes commands back to it. Adapter
 * output enters at handleOutput, is split into updates by the line reader, merged into m_state and
 * sent out through publish. Commands look up the player through the bundle identifier in m_state,
 * so they go to the source published last. Seek, shuffle, repeat and volume publish the expected
 * state before the player has answered, while play, next and previous wait for the adapter to
 * report the change. A command's callback runs whether or not the player obeyed.
 */
#include "NowPlayingController.h"

#include "media/MediaApplications.h"
#include "platform/LoadableModule.h"
#include "platform/MediaPlayerBus.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <cmath>

namespace tindral {

QString nowPlayingAdapterPath()
{
    static const QString name = QStringLiteral("tindral-nowplaying-adapter");
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (QFileInfo(beside).isExecutable())
        return beside;
    // A program that is not beside it (a test program) finds it where the modules are looked
    // for: no path of the build is compiled in.
    const QString found = modules::find(name);
    if (!found.isEmpty() && QFileInfo(found).isExecutable())
        return found;
    // Nothing executable was found: the path beside the application is returned all the same, so
    // callers must check it, as create and runAdapterSeek do.
    return beside;
}

std::unique_ptr<NowPlayingController> NowPlayingController::create()
{
    return create(Options());
}

std::unique_ptr<NowPlayingController> NowPlayingController::create(Options options)
{
    // Filled in even when startStream is false, because runAdapterSeek reads the same option.
    if (options.adapterPath.isEmpty())
        options.adapterPath = nowPlayingAdapterPath();
    if (options.startStream && !QFileInfo(options.adapterPath).isExecutable())
        return nullptr;
    // The constructor is private, so std::make_unique could not reach it. Since options is moved
    // from here, the next line asks the controller's own copy.
    std::unique_ptr<NowPlayingController> controller(new NowPlayingController(std::move(options)));
    if (controller->m_options.startStream)
        controller->startStream();
    return controller;
}

// m_options is declared before m_bus and so is initialised first; m_bus has to read m_options.bus,
// because the parameter has already been moved from.
NowPlayingController::NowPlayingController(Options options)
    : m_options(std::move(options)),
      m_bus(m_options.bus ? m_options.bus : &MediaPlayerBus::shared()),
      m_state(PlaybackState::placeholderState())
{
}

NowPlayingController::~NowPlayingController()
{
    if (m_process) {
        // Cut the connections first: the waits below can still deliver output, which would
        // otherwise call handleOutput on a controller being destroyed.
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            // Destruction blocks for at most about three seconds: two for a polite exit, then one
            // more after the kill.
            if (!m_process->waitForFinished(2000))
                m_process->kill();
            m_process->waitForFinished(1000);
        }
        // The process was created without a parent, so nothing else deletes it.
        delete m_process;
        m_process = nullptr;
    }
}

void NowPlayingController::startStream()
{
    m_process = new QProcess();
    m_process->setProgram(m_options.adapterPath);
    m_process->setArguments({QStringLiteral("stream")});
    // The adapter's error output goes to this program's own, which keeps it out of the JSON lines.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_process, &QProcess::readyReadStandardOutput, this,
            [this] { handleOutput(m_process->readAllStandardOutput()); });
    // Nothing restarts the adapter: the state stays as last published.
    m_process->start(QIODevice::ReadOnly);
}

void NowPlayingController::handleOutput(const QByteArray& chunk)
{
    // One chunk may complete several lines or none; each completed line is published separately,
    // in order.
    for (const NowPlayingUpdate& update : m_reader.feed(chunk))
        handleUpdate(update);
}

void NowPlayingController::handleUpdate(const NowPlayingUpdate& update)
{
    PlaybackState next = mergeNowPlayingUpdate(update, m_state, QDateTime::currentDateTimeUtc());
    // The merged identifier and title are judged, so a partial line is tested with the values it
    // inherited. The url is not part of the state: a line without one passes an empty string.
    next.isPreview = isPreviewPlayback(next.bundleIdentifier, next.title, update.payload.url.value_or(QString()));
    publish(next);
}

void NowPlayingController::publish(const PlaybackState& state)
{
    // Stored before the signal, so a slot that calls playbackState() reads the new state. Equal
    // states are announced too, as nothing is compared here.
    m_state = state;
    emit playbackStateChanged(m_state);
}

QString NowPlayingController::playerBusName() const
{
    // An empty name means no player for the source; the commands then finish without a call.
    return m_bus->busNameFor(m_state.bundleIdentifier);
}

bool NowPlayingController::supportsVolumeControl() const
{
    const auto p = m_bus->playerFor(m_state.bundleIdentifier);
    // A player that reports no volume at all counts as having no volume control, even when it
    // accepts other commands.
    return p && p->volume.has_value() && p->canControl;
}

bool NowPlayingController::supportsSeeking() const
{
    const auto p = m_bus->playerFor(m_state.bundleIdentifier);
    return p && p->canSeek;
}

bool NowPlayingController::supportsNextTrack() const
{
    const auto p = m_bus->playerFor(m_state.bundleIdentifier);
    return p && p->canGoNext;
}

bool NowPlayingController::supportsPreviousTrack() const
{
    const auto p = m_bus->playerFor(m_state.bundleIdentifier);
    return p && p->canGoPrevious;
}

// Runs the callback from the event loop, never inside the command that was called, and drops it if
// the context object is gone by then. An empty callback is allowed.
void NowPlayingController::finish(QObject* context, Done done)
{
    if (done)
        QMetaObject::invokeMethod(context, [done = std::move(done)] { done(); }, Qt::QueuedConnection);
}

void NowPlayingController::callPlayer(const QString& method, const QVariantList& args, Done done)
{
    const QString bus = playerBusName();
    if (bus.isEmpty()) {
        finish(this, std::move(done));
        return;
    }
    // The result flag is ignored: the callback says that the call is over, not that it worked.
    m_bus->call(bus, mpris::playerInterface, method, args, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void NowPlayingController::togglePlay(Done done)
{
    // A paused browser is asked to play outright: its toggle may land on another tab.
    if (!m_state.isPlaying && isBrowserSource(m_state.bundleIdentifier))
        callPlayer(QStringLiteral("Play"), {}, std::move(done));
    else
        callPlayer(QStringLiteral("PlayPause"), {}, std::move(done));
}

void NowPlayingController::nextTrack(Done done)
{
    callPlayer(QStringLiteral("Next"), {}, std::move(done));
}

void NowPlayingController::previousTrack(Done done)
{
    callPlayer(QStringLiteral("Previous"), {}, std::move(done));
}

void NowPlayingController::seek(double seconds, Done done)
{
    // NaN, infinity and negative values become 0. The upper limit applies only to a known length:
    // 500 in a 180 second track gives 180, but stays 500 while the duration is 0.
    double target = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    if (m_state.duration > 0)
        target = std::min(target, m_state.duration);
    PlaybackState moved = m_state;
    moved.currentTime = target;
    // currentTime holds for the moment in lastUpdated, so the two must change together.
    moved.lastUpdated = QDateTime::currentDateTimeUtc();
    publish(moved);

    const auto player = m_bus->playerFor(m_state.bundleIdentifier);
    // MPRIS counts in microseconds: 12.5 seconds becomes 12500000.
    const qint64 us = qint64(target * 1'000'000.0);
    // SetPosition needs the track's object path; without one the adapter has to do the seek.
    if (player && !player->trackId().isEmpty()) {
        QPointer<NowPlayingController> self(this);
        m_bus->call(player->busName, mpris::playerInterface, QStringLiteral("SetPosition"),
                    {QVariant::fromValue(QDBusObjectPath(player->trackId())), qlonglong(us)},
                    [self, target, done = std::move(done)](bool ok) mutable {
                        // The answer may come after the controller is gone, hence the QPointer. A
                        // refused SetPosition is tried again through the adapter, but only when
                        // this controller was set up to stream from it.
                        if (ok || !self || !self->m_options.startStream) {
                            if (done)
                                done();
                            return;
                        }
                        self->runAdapterSeek(target, [done = std::move(done)](bool) {
                            if (done)
                                done();
                        });
                    });
        return;
    }
    if (!m_options.startStream) {
        finish(this, std::move(done));
        return;
    }
    runAdapterSeek(target, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

// Runs one short-lived adapter process per seek. The callback must not be empty, since it is
// called unchecked.
void NowPlayingController::runAdapterSeek(double seconds, std::function<void(bool)> done)
{
    const QString path = m_options.adapterPath;
    if (!QFileInfo(path).isExecutable()) {
        QMetaObject::invokeMethod(this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
        return;
    }
    const double clamped = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    const qint64 us = qint64(clamped * 1'000'000.0);
    auto* job = new QProcess(this);
    job->setStandardOutputFile(QProcess::nullDevice());
    job->setStandardErrorFile(QProcess::nullDevice());
    // Both handlers hold the callback but only one uses it: a process that failed to start never
    // emits finished, and a crash is left to this handler, which reports false.
    connect(job, &QProcess::finished, this, [job, done](int code, QProcess::ExitStatus status) {
        job->deleteLater();
        done(status == QProcess::NormalExit && code == 0);
    });
    connect(job, &QProcess::errorOccurred, this, [job, done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            job->deleteLater();
            done(false);
        }
    });
    job->start(path, {QStringLiteral("seek"), QString::number(us)});
}

// Publishes the flipped flag at once; a refusal by the player does not turn it back here.
void NowPlayingController::toggleShuffle(Done done)
{
    const bool shuffled = !m_state.isShuffled;
    const QString bus = playerBusName();
    PlaybackState next = m_state;
    next.isShuffled = shuffled;
    publish(next);
    if (bus.isEmpty()) {
        finish(this, std::move(done));
        return;
    }
    m_bus->setProperty(bus, QStringLiteral("Shuffle"), shuffled, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void NowPlayingController::toggleRepeat(Done done)
{
    RepeatMode mode = RepeatMode::off;
    // Steps off, all, one and back to off.
    switch (m_state.repeatMode) {
    case RepeatMode::off:
        mode = RepeatMode::all;
        break;
    case RepeatMode::all:
        mode = RepeatMode::one;
        break;
    case RepeatMode::one:
        mode = RepeatMode::off;
        break;
    }
    PlaybackState next = m_state;
    next.repeatMode = mode;
    publish(next);
    const QString bus = playerBusName();
    if (bus.isEmpty()) {
        finish(this, std::move(done));
        return;
    }
    // MPRIS names for the modes: "Playlist" repeats all, "Track" repeats one.
    const QString loop = mode == RepeatMode::all   ? QStringLiteral("Playlist")
                         : mode == RepeatMode::one ? QStringLiteral("Track")
                                                   : QStringLiteral("None");
    m_bus->setProperty(bus, QStringLiteral("LoopStatus"), loop, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void NowPlayingController::setVolume(double fraction, Done done)
{
    // 1.7 becomes 1.0; NaN and infinity become 0, since std::clamp would hand NaN through.
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    // Decided before publishing. Without volume control the new value is still published, but no
    // player is asked.
    const QString bus = supportsVolumeControl() ? playerBusName() : QString();
    PlaybackState next = m_state;
    next.volume = clamped;
    publish(next);
    if (bus.isEmpty()) {
        finish(this, std::move(done));
        return;
    }
    m_bus->setProperty(bus, QStringLiteral("Volume"), clamped, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void NowPlayingController::setFavorite(bool, Done done)
{
    // MPRIS has no favourite mark: nothing to ask the player.
    finish(this, std::move(done));
}

void NowPlayingController::updatePlaybackInfo(Done done)
{
    // The adapter reports every change as it happens; there is nothing more to read.
    finish(this, std::move(done));
}

} // namespace tindral
