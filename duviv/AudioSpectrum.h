#pragma once

#include "platform/AnimationBeat.h"
#include "platform/Scheduler.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tindral {

// The small level meter of the music activity: four bars, 2 points wide with 2-point
// gaps, 16 × 14 points in all (AudioSpectrumView.qml draws them). It measures no audio:
// while music plays every bar moves to a new random height every 0.3 s; while it does
// not, the bars rest at 35 %.
//
// Each move is a linear animation over 0.3 s from the bar's last target to the new one,
// auto-reversing and holding its end value; since the next move replaces it just as it
// arrives, the reverse half is normally never seen. The shown heights (`scales`) are
// computed here 24 times a second on the shared animation beat (in step with the other
// small animations of the window, so they draw together), so the timing is the same on
// every machine and in tests. Only the first move after starting has a timer of its own;
// the later ones are made by the first frame at or after their due time and start at that
// time, so the meter wakes the event loop for its frames alone.
//
// Until the first move or reset the bars stand at full height.
//
// While the meter is not `shown` (its window or an ancestor hidden) it takes no ticks at
// all: the bars hold where they are and the moves resume, the first 0.3 s later, when
// it shows again while still playing.
class AudioSpectrum : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool playing READ isPlaying WRITE setPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(int barCount READ barCount CONSTANT)
    Q_PROPERTY(QList<qreal> scales READ scales NOTIFY scalesChanged)
    Q_PROPERTY(QList<qreal> barScales READ barScales NOTIFY scalesChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY colorChanged)
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)
public:
    static constexpr int kBarCount = 4;
    static constexpr double kWidth = 16;
    static constexpr double kHeight = 14;
    static constexpr double kBarWidth = 2;
    static constexpr double kBarPitch = 4;           // bar width plus gap
    static constexpr double kInterval = 0.3;         // seconds between moves, and their duration
    static constexpr double kRestScale = 0.35;
    static constexpr double kMaxScale = 1.0;
    static constexpr double kFrameRate = 24;

    // The bars' colour when "coloredSpectrogram" is off.
    static QColor neutralColor() { return QColor(142, 142, 147); }

    explicit AudioSpectrum(QObject* parent = nullptr);
    ~AudioSpectrum() override;

    // The four steps of the meter.
    void setupBars();
    void updateBars();
    void resetBars();
    // true starts the moves (the first 0.3 s from now) unless they already run; false
    // stops them and resets the bars, every time it is called.
    void setPlaying(bool playing);

    bool isPlaying() const { return m_isPlaying; }
    bool isShown() const { return m_isShown; }
    void setShown(bool shown);
    // The moves are on: playing and shown.
    bool isRunning() const { return m_running; }
    int barCount() const { return kBarCount; }
    // Shown vertical scale of each bar (1 = full height), left to right.
    QList<qreal> scales() const { return m_shown; }
    // The same, without a copy (for the view that draws them on every frame).
    const QList<qreal>& shownScales() const { return m_shown; }
    // The scale each bar was last moved to.
    QList<qreal> barScales() const { return m_barScales; }

    // The artwork tint the bars take while "coloredSpectrogram" is on.
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);
    QColor color() const;

    // A source of uniform random values in the closed range 0...1 (tests pin it).
    using RandomSource = std::function<double()>;
    void setRandomSource(RandomSource source);
    static double systemRandomUnit();

    void classBegin() override {}
    // A view made from QML starts in the state of its `playing` binding.
    void componentComplete() override { setPlaying(m_isPlaying); }

signals:
    void playingChanged();
    void runningChanged();
    void shownChanged();
    void scalesChanged();
    void colorChanged();

private:
    struct Motion {
        double from = kRestScale;
        double to = kRestScale;
        double start = 0;
        bool active = false;
        double rest = kMaxScale;   // shown when no motion runs
    };
    // A frame tolerates timers this much early when deciding whether a move is due.
    static constexpr double kDueSlack = 1e-6;
    double shownScale(const Motion& m, double now) const;
    void moveBars(double start);
    // One frame: the move that has fallen due, then the shown heights.
    void frame();
    void refreshShown();
    void startFrames();
    void stopFrames();
    void startMoves();
    void stopMoves();

    QList<Motion> m_motions;
    QList<qreal> m_barScales;
    QList<qreal> m_shown;
    bool m_isPlaying = true;
    bool m_isShown = true;
    bool m_running = false;
    double m_nextMove = 0;
    ScheduledWork m_animationTimer;   // the first move after starting
    AnimationBeat::Membership m_frameTimer;
    QColor m_tint = Qt::white;
    bool m_colored = true;
    RandomSource m_random;
};

} // namespace tindral
