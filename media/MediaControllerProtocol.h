#pragma once

#include "media/PlaybackState.h"

#include <QObject>
#include <functional>

namespace tindral {

// A media back end. It publishes a PlaybackState each time the player changes
// (playbackStateChanged, on the main thread) and keeps the last one for late subscribers
// (playbackState()). Commands return at once; `done` runs once, later, when the player has
// been asked (never inside the call). No command fails towards the caller: the outcome
// shows in the next published state.
class MediaControllerProtocol : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;
    using QObject::QObject;
    ~MediaControllerProtocol() override = default;

    virtual PlaybackState playbackState() const = 0;

    virtual bool supportsVolumeControl() const = 0;
    virtual bool supportsFavorite() const = 0;
    virtual bool supportsSeeking() const = 0;

    virtual void setFavorite(bool favorite, Done done = {}) = 0;
    virtual void seek(double seconds, Done done = {}) = 0;
    virtual void nextTrack(Done done = {}) = 0;
    virtual void previousTrack(Done done = {}) = 0;
    virtual void togglePlay(Done done = {}) = 0;
    virtual void toggleShuffle(Done done = {}) = 0;
    virtual void toggleRepeat(Done done = {}) = 0;
    virtual void setVolume(double fraction, Done done = {}) = 0;
    // The player is running and usable now.
    virtual bool isActive() const = 0;
    // Reads the player's state now and publishes it.
    virtual void updatePlaybackInfo(Done done = {}) = 0;

signals:
    void playbackStateChanged(const tindral::PlaybackState& state);
};

} // namespace tindral
