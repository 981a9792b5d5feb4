#include "shell/FeatureRegistry.h"
#include "shell/ShellServices.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tools/sounds/SoundsSettings.h"
#include "tools/sounds/SoundStore.h"

namespace tindral {

void registerSoundsFeature(FeatureRegistry& registry)
{
    registry.addPage({DuvivViews::sounds, QStringLiteral("Tindral/Sounds"), QStringLiteral("SoundsView"), false,
                      {}});
    // The dock opens it: its type is loaded soon after start and its first build is made over
    // the frames of its opening.
    registry.loadAhead(DuvivViews::sounds);

    // Other pages click and mute through the shell; the first click makes the store.
    ShellServices& services = ShellServices::shared();
    services.playKeyClick = [] { SoundStore::shared().playClick(); };
    // The store writes the switch to its key on every change, so a mute button reads the key
    // and showing one does not make the store (and its clicks).
    services.soundsMuted = [] { return read(keys::soundsMuted); };
    services.setSoundsMuted = [](bool muted) { SoundStore::shared().setMuted(muted); };
}

} // namespace tindral
