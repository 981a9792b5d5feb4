#pragma once

#include "platform/Scheduler.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tindral {

class MusicManager;

// One transport button of the Now Playing card.
struct TransportButton {
    enum class Action { previous, playPause, next, back15, forward15 };
    QString symbol;
    Action action;
    bool enabled = true;
    double opacity = 1;
    QString help;

    bool operator==(const TransportButton&) const = default;
};

namespace nowplaying {

// Seconds as "m:ss", or "h:mm:ss" from an hour on; fractions are dropped. A negative or
// non-finite value (an unknown duration) counts as 0.
QString formatPlaybackTime(double seconds);

// The help text of the slider and of disabled jump buttons where seeking cannot work.
QString seekUnsupportedHelp();

// The transport row: three buttons for a browser source (its jumps disabled while it cannot
// seek), five for any other source or none. `playing` picks the play or pause symbol.
QList<TransportButton> transportButtons(const std::optional<QString>& sourceId, bool canSeek, bool playing);

// A duration or elapsed time the card can use: negative and non-finite values count as 0.
double usableSeconds(double seconds);

} // namespace nowplaying

// The Now Playing card's state over the shared music manager: the texts, the transport
// row, the progress slider's drag state and the progress row's 0.1 s tick, which runs only
// while the card is `active`, a track plays at a positive rate and the row shows.
//   NowPlayingCardModel { id: card; active: !isDuvivMeasuring }
class NowPlayingCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString artist READ artist NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(QImage artwork READ artwork NOTIFY changed)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)
    Q_PROPERTY(double duration READ duration NOTIFY changed)
    Q_PROPERTY(double sliderUpper READ sliderUpper NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(bool canSeek READ canSeek NOTIFY changed)
    Q_PROPERTY(QString sliderHelp READ sliderHelp NOTIFY changed)
    Q_PROPERTY(QVariantList transport READ transport NOTIFY changed)
    Q_PROPERTY(double shownElapsed READ shownElapsed NOTIFY progressChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY progressChanged)
    Q_PROPERTY(bool draggingSlider READ draggingSlider NOTIFY progressChanged)
    Q_PROPERTY(QDateTime lastSliderDrag READ lastSliderDrag NOTIFY progressChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)

public:
    static constexpr double kTickInterval = 0.1;
    static constexpr double kTransportHoldSeconds = 2.5;

    explicit NowPlayingCardModel(QObject* parent = nullptr);
    ~NowPlayingCardModel() override;

    bool active() const { return m_active; }
    void setActive(bool active);

    bool hasContent() const;
    QString title() const;
    QString artist() const;
    bool isPlaying() const;
    // Null while the player gives none (the card draws its stand-in).
    QImage artwork() const;
    bool showsProgress() const { return duration() > 0; }
    double duration() const;
    double sliderUpper() const { return std::max(1.0, duration()); }
    QString durationText() const { return nowplaying::formatPlaybackTime(duration()); }
    bool canSeek() const;
    QString sliderHelp() const { return canSeek() ? QString() : nowplaying::seekUnsupportedHelp(); }
    // The transport row's buttons for QML; none while nothing plays (the row is hidden).
    QVariantList transport() const;
    QList<TransportButton> transportButtons() const;

    // The slider's and the elapsed text's value: the dragged value while dragging, else the
    // player's estimate at the last tick.
    double shownElapsed() const;
    QString elapsedText() const { return nowplaying::formatPlaybackTime(shownElapsed()); }
    bool draggingSlider() const { return m_dragging; }
    QDateTime lastSliderDrag() const { return m_lastSliderDrag; }
    bool ticking() const { return m_tick.isActive(); }
    int tickCount() const { return m_ticks; }

    // The slider's reports (CustomSlider): every value, then a move, or the release.
    Q_INVOKABLE void sliderEdited(double value);
    Q_INVOKABLE void sliderMoved(double value);
    Q_INVOKABLE void sliderReleased(double value);
    // A transport button by its place in `transport`; holds the panel open 2.5 s first.
    Q_INVOKABLE void press(int index);
    Q_INVOKABLE void openPlayer();

signals:
    void activeChanged();
    void changed();
    void progressChanged();
    void tickingChanged();

private:
    MusicManager* manager() const;
    void playbackChanged();
    void tick();
    void updateTicking();

    bool m_active = false;
    double m_sliderValue = 0;
    bool m_dragging = false;
    QDateTime m_lastSliderDrag;
    double m_elapsed = 0;
    int m_ticks = 0;
    ScheduledWork m_tick;
    QMetaObject::Connection m_connection;
};

} // namespace tindral
