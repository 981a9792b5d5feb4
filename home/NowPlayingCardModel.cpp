/*
 * Supplies a music card from the shared manager. Most facts are read from it at each call, but the
 * elapsed time is a sample that tick() renews and that signals only when it differs.
 * playbackChanged() passes the manager's change on, takes a sample and starts or stops the timer.
 * While the slider is dragged its own value covers the sample, until the release sends the seek
 * and samples again.
 */
#include "home/NowPlayingCardModel.h"

#include "media/MediaApplications.h"
#include "media/MusicManager.h"
#include "shell/VessaViewCoordinator.h"

#include <cmath>

namespace tindral {

namespace nowplaying {

// Converting NaN or infinity to an integer is undefined in C++, so formatPlaybackTime() depends on
// this check before its cast.
double usableSeconds(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

// For example 3725.9 becomes 3725, which splits into 1 hour, 2 minutes and 5 seconds and reads
// "1:02:05"; 65 reads "1:05".
QString formatPlaybackTime(double seconds)
{
    const qint64 total = static_cast<qint64>(std::floor(usableSeconds(seconds)));
    const qint64 hours = total / 3600, minutes = (total % 3600) / 60, secs = total % 60;
    if (total < 3600)
        return QStringLiteral("%1:%2").arg(total / 60).arg(secs, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
}

QString seekUnsupportedHelp()
{
    return QStringLiteral("Seeking isn't supported for Firefox video — use the page player");
}

// In the browser row the 15-second symbols carry the previous and next actions, so press() sends
// previousTrack() and nextTrack() for them; only the five-button row uses skip(). press() finds a
// button by its index here, so the order matters.
QList<TransportButton> transportButtons(const std::optional<QString>& sourceId, bool canSeek, bool playing)
{
    using A = TransportButton::Action;
    const QString playPause = playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    if (sourceId && isBrowserSource(*sourceId)) {
        const double opacity = canSeek ? 1 : 0.35;
        const QString help = canSeek ? QString() : seekUnsupportedHelp();
        return {{QStringLiteral("gobackward.15"), A::previous, canSeek, opacity, help},
                {playPause, A::playPause, true, 1, {}},
                {QStringLiteral("goforward.15"), A::next, canSeek, opacity, help}};
    }
    return {{QStringLiteral("backward.fill"), A::previous, true, 1, {}},
            {playPause, A::playPause, true, 1, {}},
            {QStringLiteral("forward.fill"), A::next, true, 1, {}},
            {QStringLiteral("gobackward.15"), A::back15, true, 1, {}},
            {QStringLiteral("goforward.15"), A::forward15, true, 1, {}}};
}

} // namespace nowplaying

NowPlayingCardModel::NowPlayingCardModel(QObject* parent)
    : QObject(parent)
{
    m_lastSliderDrag = VessaViewCoordinator::distantPast();
    m_connection = connect(&MusicManager::shared(), &MusicManager::playbackChanged, this,
                           &NowPlayingCardModel::playbackChanged);
    // Set directly, without progressChanged(), since nothing can be connected to an object still
    // being built.
    m_elapsed = nowplaying::usableSeconds(MusicManager::shared().estimatedElapsedTime(Scheduler::shared().wallNow()));
}

NowPlayingCardModel::~NowPlayingCardModel()
{
    m_tick.cancel();
}

MusicManager* NowPlayingCardModel::manager() const
{
    return &MusicManager::shared();
}

void NowPlayingCardModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    // No timer ran while the card was inactive, so the sample may be old; it is renewed at once
    // and not a tick later.
    tick();
    updateTicking();
}

bool NowPlayingCardModel::hasContent() const { return manager()->hasNowPlayingContent(); }
QString NowPlayingCardModel::title() const { return manager()->songTitle(); }
QString NowPlayingCardModel::artist() const { return manager()->artistName(); }
bool NowPlayingCardModel::isPlaying() const { return manager()->isPlaying(); }
QImage NowPlayingCardModel::artwork() const { return manager()->albumArt(); }
double NowPlayingCardModel::duration() const { return nowplaying::usableSeconds(manager()->songDuration()); }
bool NowPlayingCardModel::canSeek() const { return manager()->canSeek(); }

QList<TransportButton> NowPlayingCardModel::transportButtons() const
{
    // An empty identifier is passed on as no source, which gives the five-button row.
    const QString id = manager()->bundleIdentifierText();
    return nowplaying::transportButtons(id.isEmpty() ? std::nullopt : std::optional<QString>(id), canSeek(),
                                        isPlaying());
}

QVariantList NowPlayingCardModel::transport() const
{
    // Nothing playing: the row is hidden, and none of its buttons is made.
    if (!hasContent())
        return {};
    QVariantList list;
    // Keeps the order of transportButtons(), so a place in this list is the index press() expects.
    for (const TransportButton& b : transportButtons())
        list.append(QVariantMap{{QStringLiteral("symbol"), b.symbol},
                                {QStringLiteral("enabled"), b.enabled},
                                {QStringLiteral("opacity"), b.opacity},
                                {QStringLiteral("help"), b.help},
                                {QStringLiteral("isPlayPause"), b.action == TransportButton::Action::playPause}});
    return list;
}

double NowPlayingCardModel::shownElapsed() const
{
    return m_dragging ? m_sliderValue : m_elapsed;
}

// Stores the value without starting a drag: shownElapsed() goes on giving the sample until
// sliderMoved() sets the flag.
void NowPlayingCardModel::sliderEdited(double value)
{
    m_sliderValue = value;
    emit progressChanged();
}

void NowPlayingCardModel::sliderMoved(double value)
{
    m_sliderValue = value;
    if (!m_dragging)
        m_dragging = true;
    emit progressChanged();
    // Moves go through requestSeek(); the final position is sent with seek() on release.
    manager()->requestSeek(value);
}

void NowPlayingCardModel::sliderReleased(double value)
{
    m_sliderValue = value;
    // The seek goes out while the drag flag is still set, so a change signalled during the call
    // still shows the dragged value. The sample is taken only after it.
    manager()->seek(value);
    m_dragging = false;
    m_lastSliderDrag = Scheduler::shared().wallNow();
    tick();
    // Needed even after tick(), which stays silent when the sample is unchanged, while the drag
    // flag and the release time have changed.
    emit progressChanged();
}

// The row is built anew and the index checked against it: if the source has changed from five
// buttons to three since the row was drawn, index 4 is ignored. An ignored press does not hold the
// panel open either.
void NowPlayingCardModel::press(int index)
{
    const QList<TransportButton> buttons = transportButtons();
    if (index < 0 || index >= buttons.size() || !buttons.at(index).enabled)
        return;
    VessaViewCoordinator::shared().setSuppressAutoCloseUntil(
        Scheduler::shared().wallNow().addMSecs(qint64(kTransportHoldSeconds * 1000)));
    MusicManager* music = manager();
    switch (buttons.at(index).action) {
    case TransportButton::Action::previous: music->previousTrack(); break;
    case TransportButton::Action::playPause: music->togglePlay(); break;
    case TransportButton::Action::next: music->nextTrack(); break;
    case TransportButton::Action::back15: music->skip(-15); break;
    case TransportButton::Action::forward15: music->skip(15); break;
    }
}

void NowPlayingCardModel::openPlayer()
{
    manager()->openPlayerApp();
}

void NowPlayingCardModel::playbackChanged()
{
    emit changed();
    tick();
    updateTicking();
}

// The count rises with every call, from the timer or not, but a sample equal to the last one, as
// for a paused track, emits nothing.
void NowPlayingCardModel::tick()
{
    ++m_ticks;
    const double elapsed =
        nowplaying::usableSeconds(manager()->estimatedElapsedTime(Scheduler::shared().wallNow()));
    if (elapsed == m_elapsed)
        return;
    m_elapsed = elapsed;
    emit progressChanged();
}

// A track of unknown length has duration 0, so its row is hidden and no timer runs.
// tickingChanged() is emitted only when the timer really starts or stops.
void NowPlayingCardModel::updateTicking()
{
    const bool want = m_active && manager()->isPlaying() && manager()->playbackRate() > 0 && showsProgress();
    if (want == m_tick.isActive())
        return;
    if (want)
        m_tick = Scheduler::shared().every(kTickInterval, 0, this, [this] { tick(); });
    else
        m_tick.cancel();
    emit tickingChanged();
}

} // namespace tindral
