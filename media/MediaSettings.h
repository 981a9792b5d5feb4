#pragma once

// Settings of now playing.

#include "media/MusicControlButton.h"
#include "shell/SettingsEnums.h"
#include "platform/TypedSettings.h"

namespace tindral::keys {

// "appleMusic" when the music manager finds the system now-playing route unusable, else
// "nowPlaying"; asked at the key's first use.
MediaControllerType defaultMediaController();
inline const Key<MediaControllerType> mediaController = Key<MediaControllerType>::computed("mediaController", defaultMediaController);
inline const Key<bool> enableLyrics{"enableLyrics", false};
inline const Key<double> waitInterval{"waitInterval", 3.0};
inline const Key<bool> coloredSpectrogram{"coloredSpectrogram", true};
inline const Key<bool> enableSneakPeek{"enableSneakPeek", false};
inline const Key<bool> useCustomAccentColor{"useCustomAccentColor", false};
inline const Key<std::optional<QByteArray>> customAccentColorData{"customAccentColorData", std::optional<QByteArray>(std::nullopt)};
inline const Key<QList<MusicControlButton>> musicControlSlots{"musicControlSlots", QList<MusicControlButton>{MusicControlButton::none, MusicControlButton::previous, MusicControlButton::playPause, MusicControlButton::next, MusicControlButton::none}};

} // namespace tindral::keys
