#include "MusicManager.h"

#include "shell/VessaAnimations.h"

namespace tindral {

MusicManager& MusicManager::shared()
{
    static MusicManager* manager = new MusicManager();
    return *manager;
}

MusicManager::MusicManager(QObject* parent) : QObject(parent), m_animations(new VessaAnimations(this)) {}

void MusicManager::setNowPlayingDeprecated(bool value)
{
    if (value == m_isNowPlayingDeprecated)
        return;
    m_isNowPlayingDeprecated = value;
    emit isNowPlayingDeprecatedChanged();
}

void MusicManager::setPlaying(bool playing)
{
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    emit playbackChanged();
}

void MusicManager::setPlayerIdle(bool idle)
{
    if (idle == m_isPlayerIdle)
        return;
    m_isPlayerIdle = idle;
    emit playbackChanged();
}

void MusicManager::setTrack(const QString& songTitle, const QString& artistName)
{
    if (songTitle == m_songTitle && artistName == m_artistName)
        return;
    m_songTitle = songTitle;
    m_artistName = artistName;
    emit playbackChanged();
}

void MusicManager::setAlbumArt(const QImage& art, const QColor& averageColor)
{
    m_albumArt = art;
    m_avgColor = averageColor;
    emit playbackChanged();
}

void MusicManager::refreshPlaybackState()
{
    // No media back end is active yet, so there is nothing to ask.
}

void MusicManager::tearDown()
{
    // Nothing pending yet: the back ends and their subscriptions join this manager later.
}

} // namespace tindral
