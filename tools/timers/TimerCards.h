#pragma once

#include "tools/timers/TimerItem.h"
#include "platform/Scheduler.h"
#include "shell/LabelText.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <array>

namespace tindral {

class TimersStore;

// ---- what the timers page shows, computed for an instant ---------------------------------

namespace timercards {

inline constexpr int roundsPerCycle = 4;   // pomodoro focus rounds before the long break
inline constexpr int glassGoal = 8;        // glasses of water a day

// The page's green, dark scheme or light.
QColor green(bool lightScheme);

// The running badge of the page header: "Nothing running", "3 running".
QString badgeText(int runningCount);

// The card's symbol by kind and state.
QString cardSymbol(const TimerItem& item);
// When the timer ends, as the locale writes a short time ("3:45 PM"); empty without an end.
QString endTimeText(const TimerItem& item, const QLocale& locale = QLocale());
// The line under the card's title. `today` is the day key the glasses count for.
QString statusLine(const TimerItem& item, const QString& today, const QString& endTime);

// One entry of a card's context menu. `action` names a timer action (runAction below).
struct MenuEntry {
    enum class Type { action, divider, submenu };
    Type type = Type::action;
    QString title;
    QString action;
    double seconds = 0;
    bool enabled = true;
    bool checked = false;
    bool destructive = false;
    QList<MenuEntry> children;

    bool operator==(const MenuEntry&) const = default;
    // {type: "action"|"divider"|"submenu", title, action, seconds, enabled, checked,
    //  destructive, children} for the QML menu.
    QVariantMap toVariant() const;
};
QList<MenuEntry> contextMenu(const TimerItem& item);

// The card's round button: its symbol, tooltip, accessible name and what it does.
struct RoundButton {
    QString symbol;
    QString tooltip;
    QString accessibleName;
    QString action;   // "start" or "reset"
};
RoundButton roundButton(const TimerItem& item);

// The live panel's two pills.
struct Pills {
    QString primaryTitle;
    QString primaryAction;
    QString secondaryTitle;
    QString secondaryAction;
    double secondarySeconds = 0;
    bool secondaryEnabled = true;
};
Pills pills(const TimerItem& item);

// Runs a named action on a timer: "start", "toggle", "reset", "restart" (reset, then start),
// "remove", "addTime", "setDuration", "skipPhase", "lap", "clearLaps", "logGlass". `seconds`
// for the two that take it. An unknown action does nothing and answers false.
bool runAction(TimersStore& store, const QString& id, const QString& action, double seconds = 0);

// The big clock of the live panel at an instant.
struct ClockFace {
    bool stopwatch = false;
    QString text;          // "4:05"; a stopwatch's main part "1:01"
    QString hundredths;    // a stopwatch's ".50", else empty
    bool inAccent = false; // a finished timer's clock
    bool dim = false;      // the finished clock's dark half-second
    double opacity = 1.0;
};
ClockFace clockFace(const TimerItem& item, const QDateTime& now);

// The four pomodoro segments' fills (0…1) at an instant, and the rounds done.
std::array<double, roundsPerCycle> roundFills(const TimerItem& item, const QDateTime& now);
int roundsDone(const TimerItem& item);

// One chip of the laps row, newest first. `tone`: the fastest or slowest split of at least
// two, else plain.
struct LapChip {
    enum class Tone { plain, fastest, slowest };
    QString label;   // "L3"
    QString text;    // "0:20.00"
    Tone tone = Tone::plain;
    bool operator==(const LapChip&) const = default;
};
QList<LapChip> lapChips(const QList<double>& laps);
// The colour of a lap's time; `primary` for a plain one.
QColor lapColour(LapChip::Tone tone, bool lightScheme, const QColor& primary);

} // namespace timercards

// ---- state objects for the page's views ---------------------------------------------------

// The page's own state: the running badge and the composer's start.
class TimersPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int runningCount READ runningCount NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
public:
    explicit TimersPageState(QObject* parent = nullptr);

    int runningCount() const { return m_running; }
    QString badgeText() const { return timercards::badgeText(m_running); }

    // The composer's start: a new countdown of `seconds` named `title`.
    Q_INVOKABLE void startCountdown(double seconds, const QString& title);

signals:
    void changed();

private:
    void reload();
    int m_running = 0;
};

// The timers page's colours for QML: `tmGreen` (the page's green, dark scheme) and its
// light partner, and a timer accent by raw name.
class TimersColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor tmGreen READ tmGreen CONSTANT)
public:
    explicit TimersColors(QObject* parent = nullptr) : QObject(parent) {}
    static QColor tmGreen() { return timercards::green(false); }
    Q_INVOKABLE static QColor green(bool lightScheme) { return timercards::green(lightScheme); }
    Q_INVOKABLE static QColor accent(const QString& accent, bool lightScheme);
};

// The cards of the list: one row per timer (role `timerId`), in the store's order. Rows are
// inserted, removed and moved one by one as the store changes, so the list animates only
// the cards that come and go; a change of a timer's state touches no row.
class TimersListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ rowCountProperty NOTIFY countChanged)
public:
    enum Role { TimerIdRole = Qt::UserRole + 1 };
    explicit TimersListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int rowCountProperty() const { return int(m_ids.size()); }
    QStringList ids() const { return m_ids; }

    // Brings the rows to `ids` with the fewest removals, moves and insertions it can see.
    void sync(const QStringList& ids);

signals:
    void countChanged();

private:
    QStringList m_ids;
};

// One card: header texts, colours and menu of the timer `timerId`, following the store.
// `ranOut` is emitted when the timer goes from running to finished while the card lives.
class TimerCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString timerId READ timerId WRITE setTimerId NOTIFY timerIdChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool idle READ idle NOTIFY changed)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(int glassesToday READ glassesToday NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(bool removable READ removable NOTIFY changed)
    Q_PROPERTY(QString roundSymbol READ roundSymbol NOTIFY changed)
    Q_PROPERTY(QString roundTooltip READ roundTooltip NOTIFY changed)
    Q_PROPERTY(QString roundAccessibleName READ roundAccessibleName NOTIFY changed)
    Q_PROPERTY(QVariantList menu READ menu NOTIFY changed)
public:
    explicit TimerCardState(QObject* parent = nullptr);

    QString timerId() const { return m_id; }
    void setTimerId(const QString& id);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    bool exists() const { return m_exists; }
    QString title() const { return labelText(m_item.title); }
    QString kind() const;
    QString status() const;
    bool idle() const { return m_item.status == TimerStatus::idle; }
    QString phase() const;
    int glassesToday() const { return int(m_glassesToday); }
    QString symbol() const { return timercards::cardSymbol(m_item); }
    QString statusLine() const { return m_statusLine; }
    QColor accent() const;
    bool removable() const { return m_item.kind == TimerKind::countdown && idle(); }
    QString roundSymbol() const { return timercards::roundButton(m_item).symbol; }
    QString roundTooltip() const { return timercards::roundButton(m_item).tooltip; }
    QString roundAccessibleName() const { return timercards::roundButton(m_item).accessibleName; }
    QVariantList menu() const;

    Q_INVOKABLE void pressRound();
    Q_INVOKABLE void removeTimer();
    Q_INVOKABLE void trigger(const QString& action, double seconds = 0);

signals:
    void timerIdChanged();
    void changed();
    void ranOut();

private:
    void reload();
    QString m_id;
    bool m_dark = true;
    bool m_exists = false;
    TimerItem m_item;
    qint64 m_glassesToday = 0;
    QString m_statusLine;
};

// The live panel of a card that is not idle: pills, clock, pomodoro rounds, laps and
// glasses. Texts are computed for the instant of each redraw. While `active` (the panel is
// shown) it redraws on the shared scheduler by need: 30 times a second for a running
// stopwatch, twice a second for any other running or finished timer, never while paused;
// inactive, it holds no timer at all.
class TimerLiveState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString timerId READ timerId WRITE setTimerId NOTIFY timerIdChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY changed)
    Q_PROPERTY(QString secondaryTitle READ secondaryTitle NOTIFY changed)
    Q_PROPERTY(bool secondaryEnabled READ secondaryEnabled NOTIFY changed)
    Q_PROPERTY(bool stopwatch READ stopwatch NOTIFY frame)
    Q_PROPERTY(QString clockText READ clockText NOTIFY frame)
    Q_PROPERTY(QString hundredths READ hundredths NOTIFY frame)
    Q_PROPERTY(bool clockInAccent READ clockInAccent NOTIFY frame)
    Q_PROPERTY(bool clockDim READ clockDim NOTIFY frame)
    Q_PROPERTY(double clockOpacity READ clockOpacity NOTIFY frame)
    Q_PROPERTY(bool showsRounds READ showsRounds NOTIFY changed)
    Q_PROPERTY(QVariantList roundFills READ roundFills NOTIFY frame)
    Q_PROPERTY(QString roundsLabel READ roundsLabel NOTIFY changed)
    Q_PROPERTY(bool showsLaps READ showsLaps NOTIFY changed)
    Q_PROPERTY(QVariantList laps READ laps NOTIFY changed)
    Q_PROPERTY(bool showsGlasses READ showsGlasses NOTIFY changed)
    Q_PROPERTY(int glasses READ glasses NOTIFY changed)
    Q_PROPERTY(bool goalReached READ goalReached NOTIFY changed)
    Q_PROPERTY(QString glassesLabel READ glassesLabel NOTIFY changed)
    Q_PROPERTY(double tickInterval READ tickInterval NOTIFY tickChanged)
public:
    explicit TimerLiveState(QObject* parent = nullptr);
    ~TimerLiveState() override;

    QString timerId() const { return m_id; }
    void setTimerId(const QString& id);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    QString kind() const;
    QColor accent() const;
    QString primaryTitle() const { return m_pills.primaryTitle; }
    QString secondaryTitle() const { return m_pills.secondaryTitle; }
    bool secondaryEnabled() const { return m_pills.secondaryEnabled; }
    bool stopwatch() const { return m_face.stopwatch; }
    QString clockText() const { return m_face.text; }
    QString hundredths() const { return m_face.hundredths; }
    bool clockInAccent() const { return m_face.inAccent; }
    bool clockDim() const { return m_face.dim; }
    double clockOpacity() const { return m_face.opacity; }
    bool showsRounds() const { return m_item.kind == TimerKind::pomodoro; }
    QVariantList roundFills() const;
    QString roundsLabel() const;
    bool showsLaps() const { return m_item.kind == TimerKind::stopwatch && !m_item.laps.isEmpty(); }
    QVariantList laps() const;
    bool showsGlasses() const { return m_item.kind == TimerKind::hydration; }
    int glasses() const { return int(m_glasses); }
    bool goalReached() const { return m_glasses >= timercards::glassGoal; }
    QString glassesLabel() const;
    // Seconds between redraws while active; 0 when nothing moves.
    double tickInterval() const;

    Q_INVOKABLE void pressPrimary();
    Q_INVOKABLE void pressSecondary();

    // Recomputes the time-driven texts for the scheduler's instant.
    void redraw();

signals:
    void timerIdChanged();
    void activeChanged();
    void changed();
    void frame();
    void tickChanged();

private:
    void reload();
    void rearm();
    QString m_id;
    bool m_active = false;
    bool m_dark = true;
    TimerItem m_item;
    qint64 m_glasses = 0;
    timercards::Pills m_pills;
    timercards::ClockFace m_face;
    std::array<double, timercards::roundsPerCycle> m_fills{};
    ScheduledWork m_tick;
    double m_armedInterval = 0;
};

} // namespace tindral
