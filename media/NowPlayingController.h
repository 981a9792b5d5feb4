#pragma once

#include "media/MediaControllerProtocol.h"
#include "media/NowPlayingUpdate.h"

#include <QPointer>
#include <QProcess>
#include <memory>

namespace tindral {

class MediaPlayerBus;

// The adapter program's location: beside the application, else where the build puts it.
QString nowPlayingAdapterPath();

// The system now-playing route: whatever the session's media players (MPRIS) report as
// playing. The adapter program follows them and writes one JSON line per change; this
// controller merges each line into its state and publishes it. Commands go to the player
// of the current source over MPRIS.
class NowPlayingController : public MediaControllerProtocol {
    Q_OBJECT
public:
    struct Options {
        QString adapterPath;              // empty: nowPlayingAdapterPath()
        MediaPlayerBus* bus = nullptr;    // nullptr: MediaPlayerBus::shared()
        bool startStream = true;          // false: only lines handed to handleLine()
    };

    // nullptr when the route cannot work here: no adapter program or no session bus.
    static std::unique_ptr<NowPlayingController> create(Options options);
    static std::unique_ptr<NowPlayingController> create();
    ~NowPlayingController() override;

    PlaybackState playbackState() const override { return m_state; }
    bool supportsVolumeControl() const override;
    bool supportsFavorite() const override { return false; }
    bool supportsSeeking() const override;
    bool supportsNextTrack() const;
    bool supportsPreviousTrack() const;

    void setFavorite(bool favorite, Done done = {}) override;
    void seek(double seconds, Done done = {}) override;
    void nextTrack(Done done = {}) override;
    void previousTrack(Done done = {}) override;
    void togglePlay(Done done = {}) override;
    void toggleShuffle(Done done = {}) override;
    void toggleRepeat(Done done = {}) override;
    void setVolume(double fraction, Done done = {}) override;
    bool isActive() const override { return true; }
    void updatePlaybackInfo(Done done = {}) override;

    // Bytes as the adapter wrote them (its standard output).
    void handleOutput(const QByteArray& chunk);
    // Merges one update, applies the preview rule and publishes.
    void handleUpdate(const NowPlayingUpdate& update);
    // The adapter's "seek" job: true when it exited with status 0.
    void runAdapterSeek(double seconds, std::function<void(bool)> done);
    QProcess* adapterProcess() const { return m_process; }

private:
    explicit NowPlayingController(Options options);
    void startStream();
    void publish(const PlaybackState& state);
    QString playerBusName() const;
    void callPlayer(const QString& method, const QVariantList& args, Done done);
    static void finish(QObject* context, Done done);

    Options m_options;
    MediaPlayerBus* m_bus;
    PlaybackState m_state;
    QProcess* m_process = nullptr;
    JsonLinesReader m_reader;
};

} // namespace tindral
