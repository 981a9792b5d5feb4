#pragma once

#include "shell/VessaAnimations.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>

namespace tindral {


// The one now-playing source for every view. This first form carries what the shell and
// the closed notch read; the media back ends, artwork colour, lyrics and controls join it
// later and publish through the setters.
class MusicManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isNowPlayingDeprecated READ isNowPlayingDeprecated NOTIFY isNowPlayingDeprecatedChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setPlaying NOTIFY playbackChanged)
    Q_PROPERTY(bool isPlayerIdle READ isPlayerIdle NOTIFY playbackChanged)
    Q_PROPERTY(QString songTitle READ songTitle NOTIFY playbackChanged)
    Q_PROPERTY(QString artistName READ artistName NOTIFY playbackChanged)
    Q_PROPERTY(QImage albumArt READ albumArt NOTIFY playbackChanged)
    Q_PROPERTY(QColor avgColor READ avgColor NOTIFY playbackChanged)
    Q_PROPERTY(tindral::VessaAnimations* animations READ animations CONSTANT)
public:
    static MusicManager& shared();

    // True once the check of the system now-playing route finds it unusable here.
    bool isNowPlayingDeprecated() const { return m_isNowPlayingDeprecated; }
    void setNowPlayingDeprecated(bool value);

    bool isPlaying() const { return m_isPlaying; }
    bool isPlayerIdle() const { return m_isPlayerIdle; }
    QString songTitle() const { return m_songTitle; }
    QString artistName() const { return m_artistName; }
    QImage albumArt() const { return m_albumArt; }
    QColor avgColor() const { return m_avgColor; }

    // Writing `isPlaying` is allowed for the spectrum view's two-way binding; it only
    // publishes the flag.
    void setPlaying(bool playing);
    void setPlayerIdle(bool idle);
    void setTrack(const QString& songTitle, const QString& artistName);
    void setAlbumArt(const QImage& art, const QColor& averageColor);

    // The manager's own animation style object (style duviv).
    VessaAnimations* animations() const { return m_animations; }

    // Asks the active media back end for fresh playback information when it reports
    // itself active; nothing otherwise (and nothing while no back end is chosen).
    void refreshPlaybackState();
    // Drops the pending work and the active back end; called once at termination.
    void tearDown();

signals:
    void isNowPlayingDeprecatedChanged();
    void playbackChanged();

private:
    explicit MusicManager(QObject* parent = nullptr);
    bool m_isNowPlayingDeprecated = false;
    bool m_isPlaying = false;
    bool m_isPlayerIdle = true;
    QString m_songTitle = QStringLiteral("I'm Handsome");
    QString m_artistName = QStringLiteral("Me");
    QImage m_albumArt;
    QColor m_avgColor = Qt::white;
    VessaAnimations* m_animations = nullptr;
};

} // namespace tindral
