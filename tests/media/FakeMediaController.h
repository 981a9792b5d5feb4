/*
 * Stands in for a media back end in tests: queries return public fields that the test writes
 * directly, and commands are appended as text to one list in call order. Callbacks run inside the
 * call itself, so a test sees completion at once; seeks can instead be parked until the test
 * answers them. Assigning `state` directly is silent, while publish() also emits the change
 * signal.
 */
#pragma once

#include "media/MediaControllerProtocol.h"

#include <QStringList>

namespace tindral::test {

// A back end whose state the test sets; commands are recorded. Seeks are answered when
// the test says so (a slow player) unless `answerSeeksAtOnce`.
class FakeMediaController : public MediaControllerProtocol {
    Q_OBJECT
public:
    PlaybackState state = PlaybackState::placeholderState();
    bool volume = true, favorite = false, seeking = true, active = true;
    bool answerSeeksAtOnce = true;
    QStringList commands;
    QList<double> seeks;
    // Callbacks of seeks made while answerSeeksAtOnce is false, oldest first. Empty callbacks are
    // kept too, so each such seek uses up one answerSeek().
    QList<Done> heldSeeks;
    int refreshes = 0;

    void publish(const PlaybackState& s)
    {
        // Stored before the signal, so that a slot calling playbackState() gets the new state.
        state = s;
        emit playbackStateChanged(state);
    }

    PlaybackState playbackState() const override { return state; }
    bool supportsVolumeControl() const override { return volume; }
    bool supportsFavorite() const override { return favorite; }
    bool supportsSeeking() const override { return seeking; }
    void setFavorite(bool f, Done done) override { record(QStringLiteral("favorite %1").arg(f), done); }
    void seek(double seconds, Done done) override
    {
        commands << QStringLiteral("seek");
        seeks << seconds;
        if (answerSeeksAtOnce) {
            if (done)
                done();
        } else {
            heldSeeks << done;
        }
    }
    void nextTrack(Done done) override { record(QStringLiteral("next"), done); }
    void previousTrack(Done done) override { record(QStringLiteral("previous"), done); }
    void togglePlay(Done done) override { record(QStringLiteral("toggle"), done); }
    void toggleShuffle(Done done) override { record(QStringLiteral("shuffle"), done); }
    void toggleRepeat(Done done) override { record(QStringLiteral("repeat"), done); }
    void setVolume(double v, Done done) override { record(QStringLiteral("volume %1").arg(v), done); }
    bool isActive() const override { return active; }
    void updatePlaybackInfo(Done done) override
    {
        // Counted apart from `commands`, so a refresh does not disturb a comparison of that list.
        ++refreshes;
        if (done)
            done();
    }
    // Answers the oldest held seek.
    void answerSeek()
    {
        if (heldSeeks.isEmpty())
            return;
        // Taken off the list before it runs: a callback that seeks again then queues behind the
        // rest.
        Done d = heldSeeks.takeFirst();
        if (d)
            d();
    }

private:
    void record(const QString& what, const Done& done)
    {
        commands << what;
        if (done)
            done();
    }
};

} // namespace tindral::test
