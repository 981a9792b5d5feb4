#include "SoundStore.h"

#include "AmbientMixer.h"
#include "SoundsSettings.h"
#include "platform/AmbientAudioStream.h"
#include "platform/Diagnostics.h"
#include "platform/Paths.h"
#include "shell/SoundMuteButtonModel.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace {

// A level or master as the store keeps it: within [0, 1], and 0 for what is not a number.
double clampLevel(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

} // namespace

SoundStore::SoundStore(AmbientAudioStream* stream, std::unique_ptr<KeyClickPlayer> clicks, QObject* parent)
    : QObject(parent), m_muted(read(keys::soundsMuted)), m_stream(stream), m_clicks(std::move(clicks))
{
    // Stored levels drive the voices: a value beyond 1 would overdrive them and one that is
    // not finite would make their gain not a number for good.
    const double master = read(keys::ambientMaster);
    m_master = std::isfinite(master) ? clampLevel(master) : keyDefault(keys::ambientMaster);
    const QMap<QString, double> stored = read(keys::ambientLevels);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const auto sound = ambientSoundFromRawValue(it.key());
        if (sound && std::isfinite(*it))
            m_levels[*sound] = clampLevel(*it);
    }
    if (!m_clicks)
        m_clicks = std::make_unique<SoundEffectClickPlayer>(paths::cache(QStringLiteral("Sounds")));
    // The output's thread must stop rendering before the voices go.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SoundStore::shutdownEngine);
}

SoundStore::~SoundStore()
{
    shutdownEngine();
}

void SoundStore::shutdownEngine()
{
    m_pauseWork.cancel();
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (m_stream && m_engineReady)
        m_stream->shutdown();
}

void SoundStore::setMuted(bool muted)
{
    const bool changed = muted != m_muted;
    m_muted = muted;
    write(keys::soundsMuted, muted);
    if (changed) {
        emit mutedChanged();
        SoundMuteButtonModel::announceMutedChanged();
    }
    sync();
}

void SoundStore::setMaster(double master)
{
    const double v = clampLevel(master);
    const bool changed = v != m_master;
    m_master = v;
    write(keys::ambientMaster, v);
    if (changed)
        emit masterChanged();
    sync();
}

void SoundStore::setActive(const std::set<AmbientSound>& active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
}

double SoundStore::level(AmbientSound sound) const
{
    const auto it = m_levels.find(sound);
    return it == m_levels.end() ? kDefaultLevel : it->second;
}

void SoundStore::setLevel(AmbientSound sound, double value)
{
    const double v = clampLevel(value);
    if (v < kOffThreshold) {
        if (m_active.erase(sound))
            emit activeChanged();
    } else {
        storeLevel(sound, v);
        if (m_active.insert(sound).second)
            emit activeChanged();
    }
    sync();
}

void SoundStore::toggle(AmbientSound sound)
{
    if (m_active.erase(sound)) {
        emit activeChanged();
    } else {
        const auto it = m_levels.find(sound);
        if (it != m_levels.end() && it->second < kLowestToggleLevel)
            storeLevel(sound, kDefaultLevel);
        m_active.insert(sound);
        emit activeChanged();
    }
    sync();
}

void SoundStore::storeLevel(AmbientSound sound, double value)
{
    m_levels[sound] = value;
    QMap<QString, double> stored;
    for (const auto& [s, v] : m_levels)
        stored.insert(ambientSoundRawValue(s), v);
    write(keys::ambientLevels, stored);
    emit levelsChanged();
}

bool SoundStore::shouldPlay() const
{
    return !m_muted && !m_active.empty() && m_master > kSilentMaster;
}

float SoundStore::target(AmbientSound sound) const
{
    if (m_muted || !isOn(sound))
        return 0.0f;
    const double l = level(sound);
    return float(l * l * m_master * m_master);
}

void SoundStore::sync()
{
    if (shouldPlay())
        prepareGraph();
    if (m_mixer) {
        for (AmbientSound s : kAmbientSounds)
            m_mixer->voice(s).setTarget(target(s));
    }
    updateEngine();
}

void SoundStore::prepareGraph()
{
    if (m_engineReady || m_shutDown)
        return;
    m_engineReady = true;
    if (!m_stream)
        m_stream = &AmbientAudioStream::shared();
    const double rate = m_stream->sampleRate();
    m_mixer = std::make_unique<AmbientMixer>(rate > 0 ? rate : AmbientAudioStream::kFallbackRate);
    connect(m_stream, &AmbientAudioStream::configurationChanged, this, &SoundStore::updateEngine);
    // A server that cannot be reached now is tried again by the start that follows.
    m_prepared = m_stream->prepare(m_mixer.get(), m_mixer->sampleRate());
}

void SoundStore::updateEngine()
{
    m_pauseWork.cancel();
    m_pauseWork = {};
    if (!m_engineReady || m_shutDown)
        return;
    const bool want = shouldPlay();
    const bool running = m_stream->isRunning();
    if (want && !running) {
        if (m_stream->start()) {
            setEngineError(false);
        } else {
            diag::plain(QStringLiteral("SoundStore: engine failed to start: ") + m_stream->errorString());
            setEngineError(true);
        }
    } else if (!want && running) {
        m_pauseWork = Scheduler::shared().after(kPauseDelay, this, [this] { pauseEngine(); });
    }
}

void SoundStore::pauseEngine()
{
    m_pauseWork = {};
    if (!shouldPlay() && !m_shutDown)
        m_stream->pause();
}

void SoundStore::setEngineError(bool error)
{
    if (error == m_engineError)
        return;
    m_engineError = error;
    emit engineErrorChanged();
}

void SoundStore::playClick()
{
    if (m_muted || !m_clicks || m_clicks->count() == 0)
        return;
    const int i = m_clickIndex % m_clicks->count();
    ++m_clickIndex;
    m_clicks->play(i, kClickVolume);
}

} // namespace tindral
