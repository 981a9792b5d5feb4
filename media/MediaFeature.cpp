#include "shell/FeatureRegistry.h"
#include "shell/ShellServices.h"
#include "media/MusicManager.h"

namespace tindral {

void registerMediaFeature(FeatureRegistry&)
{
    ShellServices::shared().refreshPlaybackState = [] { MusicManager::shared().refreshPlaybackState(); };
}

} // namespace tindral
