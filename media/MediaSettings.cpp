/*
 * Turns the music manager's verdict on the system now-playing route into the default of the
 * mediaController key.
 */
#include "MediaSettings.h"

#include "media/MusicManager.h"

namespace tindral::keys {

MediaControllerType defaultMediaController()
{
    return MusicManager::shared().isNowPlayingDeprecated() ? MediaControllerType::appleMusic
                                                           : MediaControllerType::nowPlaying;
}

} // namespace tindral::keys
