#pragma once

#include "media/MediaControllerProtocol.h"
#include "platform/MprisPlayers.h"

#include <QPointer>
#include <functional>
#include <optional>

namespace tindral {

class MediaPlayerBus;

// A back end that follows one named player over MPRIS: Spotify, or the desktop's
// music-library player. Each change the bus reports leads to one refresh, which reads the
// whole state from the player; commands go to the player and some are followed, after a
// short wait, by a refresh (the profile says which). Cover pictures come as addresses and
// are downloaded once per address.
class MprisSourceController : public MediaControllerProtocol {
    Q_OBJECT
public:
    enum class Command { seek, next, previous, togglePlay, shuffle, repeat, volume, favorite };
    enum class RepeatStyle { onOff, cycle };   // Spotify: off ↔ all; library: off → all → one → off

    struct Profile {
        QString applicationId;       // whose player to follow ("spotify", the library player's id)
        QString bundleIdentifier;    // published in every state
        double commandUpdateDelay = 0.025;
        QList<Command> refreshAfter; // commands followed by a refresh
        QList<Command> refreshAtOnce;   // of those, the ones that do not wait first
        RepeatStyle repeat = RepeatStyle::onOff;
    };
    static Profile spotify();
    // The library player: the default application for audio files.
    static Profile libraryPlayer(const QString& applicationId);
    // The desktop's default application for audio files that is installed; empty when none.
    static QString libraryPlayerId();

    using ImageDone = std::function<void(std::optional<QByteArray>)>;
    struct Options {
        MediaPlayerBus* bus = nullptr;   // nullptr: MediaPlayerBus::shared()
        // Downloads a cover; default: the artwork loader (media/ArtworkLoader.h) over the
        // artwork service's session.
        std::function<void(const QUrl&, QObject* context, ImageDone)> fetchImage;
    };

    explicit MprisSourceController(Profile profile);
    MprisSourceController(Profile profile, Options options, QObject* parent = nullptr);
    ~MprisSourceController() override;

    const Profile& profile() const { return m_profile; }
    PlaybackState playbackState() const override { return m_state; }
    bool supportsVolumeControl() const override;
    bool supportsFavorite() const override { return false; }   // MPRIS has no favourite
    bool supportsSeeking() const override;

    void setFavorite(bool favorite, Done done = {}) override;
    void seek(double seconds, Done done = {}) override;
    void nextTrack(Done done = {}) override;
    void previousTrack(Done done = {}) override;
    void togglePlay(Done done = {}) override;
    void toggleShuffle(Done done = {}) override;
    void toggleRepeat(Done done = {}) override;
    void setVolume(double fraction, Done done = {}) override;
    bool isActive() const override;
    void updatePlaybackInfo(Done done = {}) override;

    // Whole-percent volume as sent: below 1 truncated to a percent (negative gives 0); 1 or more gives 1.
    static double wholePercent(double fraction);

private:
    std::optional<MprisPlayer> player() const;
    void publish(const PlaybackState& state);
    void afterCommand(Command command, bool sent, Done done);
    void callPlayer(Command command, const QString& method, const QVariantList& args, Done done);
    void setPlayerProperty(Command command, const QString& property, const QVariant& value, Done done);
    void fetchArtwork(const QString& address);
    static void later(QObject* context, Done done);

    Profile m_profile;
    Options m_options;
    MediaPlayerBus* m_bus;
    PlaybackState m_state;
    std::optional<QString> m_lastArtworkURL;
    QString m_fetchingAddress;
    quint64 m_fetchGeneration = 0;
};

} // namespace tindral
