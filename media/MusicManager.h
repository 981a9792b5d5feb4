#pragma once

#include "media/MediaChecker.h"
#include "media/Lyrics.h"
#include "media/MediaControllerProtocol.h"
#include "media/PlaybackState.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"
#include "shell/SettingsEnums.h"
#include "shell/VessaAnimations.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tindral {

// The one now-playing source for every view: owns the active media back end, turns each
// state it publishes into the fields below, and derives the artwork (or the player's
// icon), its average colour, the flip on track changes, the idle state and the music peek.
// It carries the user's transport commands back to the player. Main thread only.
class MusicManager : public QObject, public SharedInstance<MusicManager> {
    Q_OBJECT
    Q_PROPERTY(bool isNowPlayingDeprecated READ isNowPlayingDeprecated NOTIFY isNowPlayingDeprecatedChanged)
    Q_PROPERTY(QString songTitle READ songTitle NOTIFY playbackChanged)
    Q_PROPERTY(QString artistName READ artistName NOTIFY playbackChanged)
    Q_PROPERTY(QImage albumArt READ albumArt NOTIFY playbackChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setPlaying NOTIFY playbackChanged)
    Q_PROPERTY(QString album READ album NOTIFY playbackChanged)
    Q_PROPERTY(bool isPlayerIdle READ isPlayerIdle NOTIFY playbackChanged)
    Q_PROPERTY(tindral::VessaAnimations* animations READ animations CONSTANT)
    Q_PROPERTY(QColor avgColor READ avgColor NOTIFY playbackChanged)
    Q_PROPERTY(QString bundleIdentifier READ bundleIdentifierText NOTIFY playbackChanged)
    Q_PROPERTY(double songDuration READ songDuration NOTIFY playbackChanged)
    Q_PROPERTY(double elapsedTime READ elapsedTime NOTIFY playbackChanged)
    Q_PROPERTY(QDateTime timestampDate READ timestampDate NOTIFY playbackChanged)
    Q_PROPERTY(double playbackRate READ playbackRate NOTIFY playbackChanged)
    Q_PROPERTY(bool isShuffled READ isShuffled NOTIFY playbackChanged)
    Q_PROPERTY(int repeatMode READ repeatModeRaw NOTIFY playbackChanged)
    Q_PROPERTY(double volume READ volume NOTIFY playbackChanged)
    Q_PROPERTY(bool volumeControlSupported READ volumeControlSupported NOTIFY playbackChanged)
    Q_PROPERTY(bool usingAppIconForArtwork READ usingAppIconForArtwork NOTIFY playbackChanged)
    Q_PROPERTY(bool canFavoriteTrack READ canFavoriteTrack NOTIFY playbackChanged)
    Q_PROPERTY(bool isFavoriteTrack READ isFavoriteTrack NOTIFY playbackChanged)
    Q_PROPERTY(bool isFlipping READ isFlipping NOTIFY playbackChanged)
    Q_PROPERTY(bool canSeek READ canSeek NOTIFY playbackChanged)
    Q_PROPERTY(bool hasNowPlayingContent READ hasNowPlayingContent NOTIFY playbackChanged)
    Q_PROPERTY(QString currentLyrics READ currentLyrics NOTIFY lyricsChanged)
    Q_PROPERTY(QVariantList syncedLyrics READ syncedLyricsList NOTIFY lyricsChanged)
    Q_PROPERTY(bool isFetchingLyrics READ isFetchingLyrics NOTIFY lyricsChanged)
public:
    using ControllerFactory = std::function<std::unique_ptr<MediaControllerProtocol>(MediaControllerType)>;
    using DeprecationCheck = std::function<void(QObject* context, std::function<void(MediaChecker::Result)>)>;
    struct Options {
        // Makes a back end for a source; nullptr when it cannot be made. Default: the system
        // route for every source (the others fall back to it until they exist).
        ControllerFactory makeController;
        // The system route's self-test. Default: MediaChecker.
        DeprecationCheck checkDeprecation;
        // The icon of an application by desktop-entry id, 256 × 256. Default: the registry's.
        std::function<std::optional<QImage>(const QString&)> appIcon;
        // Brings a player to the front: true when done. Default: MPRIS Raise, else launching
        // its desktop entry.
        std::function<void(const QString& id, std::function<void(bool ok, const QString& how)>)> openApp;
        // Where lyrics come from. Default: the player's own, else the lyrics search service.
        LyricsFetcher::Options lyrics;
    };

    MusicManager();
    explicit MusicManager(Options options, QObject* parent = nullptr);
    ~MusicManager() override;

    // Runs the route's self-test, then sets up the chosen back end. Once per launch.
    void start();

    bool isNowPlayingDeprecated() const { return m_isNowPlayingDeprecated; }
    void setNowPlayingDeprecated(bool value);

    QString songTitle() const { return m_songTitle; }
    QString artistName() const { return m_artistName; }
    QImage albumArt() const;
    bool isPlaying() const { return m_isPlaying; }
    QString album() const { return m_album; }
    bool isPlayerIdle() const { return m_isPlayerIdle; }
    VessaAnimations* animations() const { return m_animations; }
    QColor avgColor() const { return m_avgColor; }
    std::optional<QString> bundleIdentifier() const { return m_bundleIdentifier; }
    QString bundleIdentifierText() const { return m_bundleIdentifier.value_or(QString()); }
    double songDuration() const { return m_songDuration; }
    double elapsedTime() const { return m_elapsedTime; }
    QDateTime timestampDate() const { return m_timestampDate; }
    double playbackRate() const { return m_playbackRate; }
    bool isShuffled() const { return m_isShuffled; }
    RepeatMode repeatMode() const { return m_repeatMode; }
    int repeatModeRaw() const { return rawValue(m_repeatMode); }
    double volume() const { return m_volume; }
    bool volumeControlSupported() const { return m_volumeControlSupported; }
    bool usingAppIconForArtwork() const { return m_usingAppIconForArtwork; }
    bool canFavoriteTrack() const { return m_canFavoriteTrack; }
    bool isFavoriteTrack() const { return m_isFavoriteTrack; }
    bool isFlipping() const { return m_isFlipping; }
    std::optional<QByteArray> artworkData() const { return m_artworkData; }
    MediaControllerProtocol* activeController() const { return m_active.get(); }

    // Direct writes for the views' two-way bindings and for tests of the views.
    void setPlaying(bool playing);
    void setPlayerIdle(bool idle);
    void setTrack(const QString& songTitle, const QString& artistName);
    void setAlbumArt(const QImage& art, const QColor& averageColor);

    // ---- source selection and state ----
    void setupPreferredController();
    void setActiveController(std::unique_ptr<MediaControllerProtocol> controller);
    void updateFromPlaybackState(const PlaybackState& state);
    void resetTrackInfo();
    void updateIdleState(bool playing);
    void triggerMusicSneakPeek();
    void triggerFlipAnimation();
    // Asks the active back end for a fresh state when it is active.
    void refreshPlaybackState();
    // Drops the pending work and the active back end; called once at termination.
    void tearDown();

    // ---- transport and position ----
    Q_INVOKABLE double estimatedElapsedTime(const QDateTime& at) const;
    Q_INVOKABLE double estimatedElapsedTimeNow() const;
    bool canSeek() const;
    bool hasNowPlayingContent() const;
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void nextTrack();
    Q_INVOKABLE void previousTrack();
    Q_INVOKABLE void seek(double seconds);
    Q_INVOKABLE void requestSeek(double seconds);
    Q_INVOKABLE void skip(double seconds);
    Q_INVOKABLE void openPlayerApp();
    bool scrubInFlight() const { return m_scrubInFlight; }

    // ---- lyrics ----
    QString currentLyrics() const { return m_lyrics->currentLyrics(); }
    QList<LyricLine> syncedLyrics() const { return m_lyrics->syncedLyrics(); }
    QVariantList syncedLyricsList() const;
    bool isFetchingLyrics() const { return m_lyrics->isFetchingLyrics(); }
    void fetchLyrics(const QString& bundleIdentifier, const QString& title, const QString& artist);

    static constexpr double browserSkip = 15.0;

signals:
    void isNowPlayingDeprecatedChanged();
    void playbackChanged();
    void lyricsChanged();

private:
    void applyArtwork(const QImage& image, bool isAppIcon, std::optional<QColor> colour = std::nullopt);
    void decodeArtwork(const QByteArray& bytes);
    void forgetArtworkDecoding();
    void showAppIcon(const QString& bundleIdentifier);
    void changed();
    template<typename F>
    void withController(F f);
    void scrubStep();

    Options m_options;
    bool m_isNowPlayingDeprecated = false;

    QString m_songTitle = placeholder::title;
    QString m_artistName = placeholder::artist;
    QImage m_albumArt;   // null: the default image ("heart.fill")
    bool m_isPlaying = false;
    QString m_album = placeholder::album;
    bool m_isPlayerIdle = true;
    VessaAnimations* m_animations = nullptr;
    LyricsFetcher* m_lyrics = nullptr;
    QColor m_avgColor = Qt::white;
    std::optional<QString> m_bundleIdentifier;
    double m_songDuration = 0;
    double m_elapsedTime = 0;
    QDateTime m_timestampDate;
    double m_playbackRate = 1.0;
    bool m_isShuffled = false;
    RepeatMode m_repeatMode = RepeatMode::off;
    double m_volume = 0.5;
    bool m_volumeControlSupported = true;
    bool m_usingAppIconForArtwork = false;
    bool m_canFavoriteTrack = false;
    bool m_isFavoriteTrack = false;
    bool m_isFlipping = false;

    ObserverToken m_controllerChangedToken;
    std::unique_ptr<MediaControllerProtocol> m_active;
    quint64 m_activeGeneration = 0;
    ScheduledWork m_debounceIdleTask;
    ScheduledWork m_flipWorkItem;
    std::optional<QByteArray> m_artworkData;
    QString m_lastArtworkTitle = placeholder::title;
    QString m_lastArtworkArtist = placeholder::artist;
    QString m_lastArtworkAlbum = placeholder::album;
    std::optional<QString> m_lastArtworkBundleIdentifier;
    // Covers are decoded on a worker thread. A state with new artwork bytes waits for its
    // picture (the newest such state only), so the track and its cover change together.
    struct DecodedArtwork {
        QByteArray bytes;
        QImage image;   // null: the bytes are no picture
        std::optional<QColor> colour;
    };
    std::optional<DecodedArtwork> m_decoded;   // the last bytes decoded
    std::optional<QByteArray> m_decodingBytes;
    std::optional<PlaybackState> m_waitingState;
    quint64 m_decodeGeneration = 0;
    bool m_scrubInFlight = false;
    std::optional<double> m_pendingScrubTarget;
    bool m_started = false;
    bool m_tornDown = false;
};

} // namespace tindral
