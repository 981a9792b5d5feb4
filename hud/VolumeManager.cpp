#include "VolumeManager.h"

#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace {

float clampLevel(float v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
} // namespace

VolumeManager::VolumeManager(std::unique_ptr<AudioOutputDevice> device, QObject* parent)
    : QObject(parent), m_device(std::move(device))
{
    m_isMuted = isOutputMuted();
    m_volume = currentVolume();
}

VolumeManager::~VolumeManager() = default;

VolumeManager* VolumeManager::createShared()
{
    diag::component(QStringLiteral("VolumeManager"),
                    QStringLiteral("no audio output back end yet; level and mute are kept in memory"));
    return new VolumeManager();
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
    bool muted;
    if (m_device && m_device->isAvailable() && m_device->hasMute()) {
        muted = !m_device->isMuted();
        m_device->setMuted(muted);
    } else {
        m_softwareMute = !m_softwareMute;
        muted = m_softwareMute;
    }
    publish(muted, true, currentVolume());
}

void VolumeManager::setDeviceVolume(float volume)
{
    const float v = clampLevel(volume);
    if (m_device && m_device->isAvailable())
        m_device->setVolume(v);
    else
        m_softwareVolume = v;
}

void VolumeManager::publish(bool isMuted, bool markChanged, float volume)
{
    const float v = clampLevel(volume);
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

} // namespace tindral
