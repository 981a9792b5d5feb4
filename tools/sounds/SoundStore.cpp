/*
 * Keeps the mute switch in step with its stored key and plays the key clicks in rotation.
 */
#include "SoundStore.h"

#include "KeyClicks.h"
#include "SoundsSettings.h"
#include "platform/Paths.h"
#include "shell/SoundMuteButtonModel.h"

namespace tindral {

SoundStore::SoundStore(std::unique_ptr<KeyClickPlayer> clicks, QObject* parent)
    : QObject(parent), m_muted(read(keys::soundsMuted)), m_clicks(std::move(clicks))
{
    if (!m_clicks)
        m_clicks = std::make_unique<SoundEffectClickPlayer>(paths::cache(QStringLiteral("Sounds")));
}

SoundStore::~SoundStore() = default;

void SoundStore::setMuted(bool muted)
{
    const bool changed = muted != m_muted;
    m_muted = muted;
    // Written before the signals go out, so a listener that reads the key gets the new value.
    write(keys::soundsMuted, muted);
    if (changed) {
        emit mutedChanged();
        SoundMuteButtonModel::announceMutedChanged();
    }
}

void SoundStore::playClick()
{
    // The count test also keeps the modulo below from dividing by zero.
    if (m_muted || !m_clicks || m_clicks->count() == 0)
        return;
    const int i = m_clickIndex % m_clicks->count();
    ++m_clickIndex;
    m_clicks->play(i, kClickVolume);
}

} // namespace tindral
