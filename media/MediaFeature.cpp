#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "media/MediaSettings.h"
#include "shell/ShellServices.h"
#include "media/AccentColor.h"
#include "media/MusicManager.h"

namespace tindral {

void registerMediaFeature(FeatureRegistry&)
{
    ShellServices::shared().refreshPlaybackState = [] { MusicManager::shared().refreshPlaybackState(); };
    ShellServices::shared().accentColor = [] { return effectiveAccentColor(); };
}

} // namespace tindral
