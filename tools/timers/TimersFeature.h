#pragma once

#include "shell/LiveActivityState.h"
#include "tools/timers/TimerItem.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

namespace timersfeature {

// The timers' signature: one "id|status|laps" entry per timer, in list order; the timers
// page is re-fitted only when it changes (not on every tick).
QStringList timersSignature(const QList<TimerItem>& items);

} // namespace timersfeature

// What the closed notch's timers activity draws at one instant: the live item chosen by the
// clock (whole `turn`s since 2001, modulo the number of live items), its tile symbol, title,
// readout and bar.
struct TimersActivityFrame {
    int count = 0;
    QString id;
    QString title;
    QString symbol;
    QString readout;
    bool readoutInAccent = false;
    bool countsDown = true;
    double progress = 0;
    bool finished = false;
    TimerAccent accent = TimerAccent::indigo;
    QString accessibleName;
    qint64 bounce = 0;   // changes every 2 s while finished, else 0
};
TimersActivityFrame timersActivityFrame(const QList<TimerItem>& live, const QDateTime& now, double turn);
QString timersTileSymbol(const TimerItem& item);
// A bar fraction held to 0 … 1 in steps of 1/80.
double timersBarFraction(double fraction);
// A timer accent's colour, light scheme or any other.
QColor timerAccentColor(TimerAccent accent, bool lightScheme);

// The closed notch's timers activity, redrawn every half second while shown.
class TimersLiveActivityState : public LiveActivityState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double turn READ turn WRITE setTurn NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // Its own signal: a new item slides in, a tick of the same item must not.
    Q_PROPERTY(QString itemId READ itemId NOTIFY itemIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString time READ time NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(bool readoutInAccent READ readoutInAccent NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool finished READ finished NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
    Q_PROPERTY(int bounce READ bounce NOTIFY changed)
public:
    explicit TimersLiveActivityState(QObject* parent = nullptr);

    double turn() const { return m_turn; }
    void setTurn(double turn);
    int count() const { return m_frame.count; }
    QString itemId() const { return m_frame.id; }
    QString title() const { return m_frame.title; }
    QString time() const { return m_frame.readout; }
    QString symbol() const { return m_frame.symbol; }
    bool readoutInAccent() const { return m_frame.readoutInAccent; }
    // The bar's fraction in steps of half a point of its 40 points: every change animates
    // over half a second, so a change no one can see would keep the notch redrawing.
    double progress() const { return timersBarFraction(m_frame.progress); }
    bool finished() const { return m_frame.finished; }
    QColor accent() const { return timerAccentColor(m_frame.accent, !m_dark); }
    bool dark() const { return m_dark; }
    QString accessibleName() const { return m_frame.accessibleName; }
    int bounce() const { return int(m_frame.bounce); }

    void refresh() override;

signals:
    void itemIdChanged();

private:
    double m_turn = 4.0;
    bool m_dark = true;
    TimersActivityFrame m_frame;
};

// Tells when the timers' liveness may have changed: on every change the store announces (it
// announces again when a finished countdown drops out of the live timers 60 s later).
class TimersLiveWatch : public QObject {
    Q_OBJECT
public:
    explicit TimersLiveWatch(QObject* parent = nullptr);
    ~TimersLiveWatch() override;

    static bool isLive();

signals:
    void liveMayHaveChanged();

private:
    bool m_live = false;
};

class FeatureRegistry;
void registerTimersFeature(FeatureRegistry& registry);

} // namespace tindral
