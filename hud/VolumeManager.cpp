#include "VolumeManager.h"

#include "LevelIndicators.h"
#include "LevelPeek.h"
#include "platform/PulseAudioOutput.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace {

// A level as the device may hold it: never below silence, over 100 % where the sound server
// was set so (its mixers go past 100 %).
float clampLevel(float v, float ceiling = 1.0f)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, std::max(1.0f, ceiling)) : 0.0f;
}

float readLevel(float v)
{
    return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f;
}

bool differs(std::optional<float> a, float b)
{
    return !a || std::abs(*a - b) > 0.001f;
}

} // namespace

VolumeManager::VolumeManager(std::unique_ptr<AudioOutputDevice> device, QObject* parent)
    : QObject(parent), m_device(std::move(device))
{
    m_isMuted = isOutputMuted();
    m_volume = currentVolume();
    if (m_device) {
        if (m_device->isAvailable()) {
            m_didInitialFetch = true;
            m_lastSeen = m_volume;
            m_lastSeenMute = m_isMuted;
        }
        QPointer<VolumeManager> self(this);
        m_device->setChangeHandler([self] {
            if (self)
                self->fetchFromDevice();
        });
    }
}

VolumeManager::~VolumeManager()
{
    if (m_device)
        m_device->setChangeHandler(nullptr);
}

VolumeManager* VolumeManager::createShared()
{
    return new VolumeManager(std::make_unique<PulseAudioOutput>());
}

std::optional<float> VolumeManager::readDeviceVolume() const
{
    if (m_device && m_device->isAvailable())
        return m_device->volume();
    return std::nullopt;
}

bool VolumeManager::isOutputMuted() const
{
    if (m_device && m_device->isAvailable() && m_device->hasMute())
        return m_device->isMuted();
    return m_softwareMute;
}

float VolumeManager::currentVolume() const
{
    if (m_device && m_device->isAvailable())
        return m_device->volume();
    return m_softwareVolume;
}

void VolumeManager::toggleMute()
{
    if (m_device && m_device->isAvailable() && m_device->hasMute()) {
        const bool muted = !m_device->isMuted();
        m_writtenMute = muted;
        m_device->setMuted(muted);
        publish(muted, true, currentVolume());
        return;
    }
    toggleSoftwareMute(currentVolume());
}

void VolumeManager::toggleSoftwareMute(float current)
{
    if (m_softwareMute) {
        // The level it had, over 100 % too.
        const float previous = readLevel(m_previousVolumeBeforeMute);
        writeLevel(previous);
        m_softwareMute = false;
        publish(false, true, previous);
        return;
    }
    // A level of 0.001 or less keeps the remembered one.
    if (current > 0.001f)
        m_previousVolumeBeforeMute = current;
    if (current > 0)
        setDeviceVolume(0);
    m_softwareMute = true;
    publish(true, true, 0);
}

void VolumeManager::setDeviceVolume(float volume)
{
    // Never higher than 100 % or the level the device already has, whichever is more: a key
    // step down from 150 % lands at 143.75 %, not at 100 %.
    writeLevel(clampLevel(volume, currentVolume()));
}

void VolumeManager::writeLevel(float v)
{
    m_written = v;
    if (m_device && m_device->isAvailable())
        m_device->setVolume(v);
    else
        m_softwareVolume = v;
}

void VolumeManager::publish(bool isMuted, bool markChanged, float volume)
{
    const float v = readLevel(volume);
    QPointer<VolumeManager> self(this);
    Scheduler::shared().soon([self, isMuted, markChanged, v] {
        if (!self)
            return;
        self->m_isMuted = isMuted;
        self->m_volume = v;
        if (markChanged)
            self->m_lastChange = Scheduler::shared().wallNow();
        emit self->changed();
    });
}

void VolumeManager::applyLevelWithMuteRule(float level)
{
    const bool wasMuted = isOutputMuted();
    if (wasMuted && level > 0)
        toggleMute();   // unmute first
    setDeviceVolume(level);
    if (!wasMuted && level == 0)
        toggleMute();   // mute at zero
    publish(isOutputMuted(), true, level);
}

void VolumeManager::setOutputVolume(double level)
{
    applyLevelWithMuteRule(std::isfinite(level) ? std::clamp(float(level), 0.0f, 1.0f) : 0.0f);
}

void VolumeManager::stepBy(float delta)
{
    // Each press starts from the level the presses before it set (the device's cached level
    // is updated at once), so quick presses never lose a step.
    const float current = readDeviceVolume().value_or(m_softwareMute ? 0 : m_softwareVolume);
    const float level = steppedLevel(current, delta);
    applyLevelWithMuteRule(level);
    hud::requestLevelPeek(SneakContentType::volume, level);
}

float VolumeManager::steppedLevel(float current, float delta)
{
    const double from = std::isfinite(current) ? std::max(double(current), 0.0) : 0.0;
    // Keys go no higher than 100 %, and from a level set higher elsewhere they only go down.
    const double top = std::max(1.0, from);
    const double size = std::abs(double(delta));
    if (!std::isfinite(size) || size <= 0)
        return float(from);
    const int direction = delta > 0 ? 1 : -1;
    // The first mark of the step's size past the current level (a level a hair off a mark
    // counts as on it) ...
    constexpr double onMark = 1e-6;
    double mark = direction > 0 ? std::floor(from / size + onMark) + 1 : std::ceil(from / size - onMark) - 1;
    for (;;) {
        const double level = std::clamp(mark * size, 0.0, top);
        // ... and past it while the shown percentage would stay the same, so that every
        // press shows.
        if (level <= 0 || level >= top || levels::percent(level) != levels::percent(from))
            return float(level);
        mark += direction;
    }
}

void VolumeManager::volumeUp(float divisor)
{
    stepBy(step / std::max(0.25f, divisor));
}

void VolumeManager::volumeDown(float divisor)
{
    stepBy(-step / std::max(0.25f, divisor));
}

void VolumeManager::toggleMuteFromKey()
{
    const bool wasSoftwareMuted = m_softwareMute;
    float shown = 0;
    if (isOutputMuted() && !wasSoftwareMuted)
        shown = currentVolume();
    toggleMute();
    // Ending the software mute restores the remembered level: show that level, not the 0
    // the device held while muted.
    if (wasSoftwareMuted)
        shown = currentVolume();
    hud::requestLevelPeek(SneakContentType::volume, shown);
}

void VolumeManager::fetchFromDevice()
{
    if (!m_device || !m_device->isAvailable())
        return;
    const float level = readLevel(m_device->volume());
    const bool muted = m_device->hasMute() ? m_device->isMuted() : m_softwareMute;
    const bool first = !m_didInitialFetch;
    const bool levelMoved = differs(m_lastSeen, level);
    const bool muteMoved = m_lastSeenMute != muted;
    const bool ours = !differs(m_written, level) && (!muteMoved || m_writtenMute == muted);
    m_lastSeen = level;
    m_lastSeenMute = muted;

    bool changedNow = false;
    if (level != m_volume) {
        if (!first)
            m_lastChange = Scheduler::shared().wallNow();
        m_volume = level;
        changedNow = true;
    }
    if (muted != m_isMuted) {
        m_lastChange = Scheduler::shared().wallNow();   // a muted device marks even the first read
        m_isMuted = muted;
        changedNow = true;
    }
    m_didInitialFetch = true;
    if (changedNow)
        emit changed();
    if (!first && (levelMoved || muteMoved) && !ours)
        emit externalChange(muted ? 0 : level);
}

} // namespace tindral
