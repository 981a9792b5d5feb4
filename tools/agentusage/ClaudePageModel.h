#pragma once

// The usage page's state and rules: which body the store's access calls for, the header's
// chips and menu, the range, the copied summary, and the cards' values for the moment shown
// (re-evaluated every 30 s while the page shows). The views only lay out and draw.

#include "platform/AnimationBeat.h"
#include "platform/Scheduler.h"
#include "tools/agentusage/ClaudeStatsStore.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tindral {

class ClaudePageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "skeleton", "empty" or "dashboard"; the empty state's kind and texts.
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString emptyKind READ emptyKind NOTIFY changed)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    Q_PROPERTY(QString emptyAction READ emptyAction NOTIFY changed)
    // Header.
    Q_PROPERTY(bool copyEnabled READ copyEnabled NOTIFY changed)
    Q_PROPERTY(bool showLogsEnabled READ showLogsEnabled NOTIFY changed)
    Q_PROPERTY(QString mostlyText READ mostlyText NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(QString chipText READ chipText NOTIFY tick)
    Q_PROPERTY(bool isLive READ isLive NOTIFY changed)
    // The live dot's halo (the chip's and the timeline's): it grows from the dot to 2.6 times
    // its size while it fades from 0.8, once every 1.3 s, stepped on the animation beat while
    // the page shows live and motion is not reduced; else scale 1, opacity 0 (no halo). Its
    // own signal: a step re-evaluates the two halos only.
    Q_PROPERTY(double pulseScale READ pulseScale NOTIFY pulseChanged)
    Q_PROPERTY(double pulseOpacity READ pulseOpacity NOTIFY pulseChanged)
    Q_PROPERTY(QString streakText READ streakText NOTIFY changed)
    Q_PROPERTY(QString streakTooltip READ streakTooltip NOTIFY changed)
    // Its own signal: a rescan every 5 s with nothing new re-evaluates nothing else.
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY scanningChanged)
    // The refresh button turns once per tap and once each time it starts spinning. It spins
    // for a refresh the user waits on: one a tap started, or any scan still running a moment
    // after it started while the page shows. The quick rescans every 5 s that end within that
    // moment leave it still, so a page with nothing new draws nothing for them.
    Q_PROPERTY(int turns READ turns NOTIFY turnsChanged)
    // Dashboard.
    Q_PROPERTY(QString rangeCode READ rangeCode NOTIFY changed)
    Q_PROPERTY(QVariantList statCells READ statCells NOTIFY cellsChanged)
    Q_PROPERTY(bool appeared READ appeared NOTIFY changed)
    Q_PROPERTY(QVariantList buckets READ buckets NOTIFY changed)
    Q_PROPERTY(int hoveredBar READ hoveredBar NOTIFY hoverChanged)
    Q_PROPERTY(bool showLimits READ showLimits NOTIFY changed)
    Q_PROPERTY(bool showTimeline READ showTimeline NOTIFY changed)
    Q_PROPERTY(double bottomRowHeight READ bottomRowHeight NOTIFY changed)
    Q_PROPERTY(QVariantList limitMeters READ limitMeters NOTIFY tick)
    Q_PROPERTY(QString timelineTitle READ timelineTitle NOTIFY changed)
    Q_PROPERTY(QString timelineSummary READ timelineSummary NOTIFY hoverChanged)
    Q_PROPERTY(int hoveredSegment READ hoveredSegment NOTIFY hoverChanged)
    Q_PROPERTY(QString projectsTitle READ projectsTitle NOTIFY changed)
    Q_PROPERTY(QVariantList projectRows READ projectRows NOTIFY changed)
    Q_PROPERTY(QVariantList legendRows READ legendRows NOTIFY hoverChanged)
    Q_PROPERTY(int hoveredProject READ hoveredProject NOTIFY hoverChanged)
public:
    explicit ClaudePageModel(QObject* parent = nullptr);
    ClaudePageModel(ClaudeStatsStore* store, QObject* parent);
    ~ClaudePageModel() override;

    QString body() const;
    QString emptyKind() const;
    QString emptyIcon() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    QString emptyAction() const;
    bool copyEnabled() const;
    bool showLogsEnabled() const { return copyEnabled(); }
    QString mostlyText() const;
    bool copied() const { return m_copied; }
    QString chipText() const;
    // Whether the agent is working: the newest activity less than kLiveSeconds old. It ends
    // on time while the page shows, not only when the next snapshot comes.
    bool isLive() const;
    static constexpr int kLiveSeconds = 180;
    double pulseScale() const { return m_pulseScale; }
    double pulseOpacity() const { return m_pulseOpacity; }
    bool pulsing() const { return m_pulse.isActive(); }
    // The halo's motion is slow and small (a 5 px dot growing to 13 px over 1.3 s): ten
    // steps a second draw it smoothly enough, where a frame-rate animation would draw the
    // window 60 times a second for as long as the agent works.
    static constexpr double kPulseStepsPerSecond = 10;
    static constexpr double kPulseSeconds = 1.3;
    QString streakText() const;
    QString streakTooltip() const;
    bool isScanning() const;
    int turns() const { return m_turns; }
    bool spinning() const { return m_spinning; }
    // How long a scan the page did not ask for runs before the button spins for it.
    static constexpr double kSpinAfterSeconds = 0.3;
    QString rangeCode() const;
    ClaudeRange range() const;
    QVariantList statCells() const;
    bool appeared() const { return m_appeared; }
    QVariantList buckets() const;
    int hoveredBar() const { return m_hoveredBar; }
    bool showLimits() const;
    bool showTimeline() const { return range() == ClaudeRange::day; }
    double bottomRowHeight() const { return showLimits() ? 66 : 46; }
    QVariantList limitMeters() const;
    QString timelineTitle() const;
    QString timelineSummary() const;
    int hoveredSegment() const { return m_hoveredSegment; }
    QString projectsTitle() const;
    QVariantList projectRows() const;
    QVariantList legendRows() const;
    int hoveredProject() const { return m_hoveredProject; }
    bool isShowing() const { return m_viewing; }
    bool ticking() const { return m_tick.isActive(); }

    // The page came on screen or left it: the store counts it as a viewer, and the clock of
    // the timeline, the limits and the live chip runs only in between.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void tapRefresh();
    Q_INVOKABLE void chooseFolder();
    Q_INVOKABLE void openClaude();
    Q_INVOKABLE void showLogs();
    Q_INVOKABLE void getClaudeCode();
    // The empty state's button.
    Q_INVOKABLE void emptyActionTriggered();
    // The summary of the selected range on the clipboard; nothing when it is empty.
    Q_INVOKABLE void copySummary();
    // A range by its code; nothing for the one shown.
    Q_INVOKABLE void selectRange(const QString& code);
    // The bar chart: its layout at a size, the pointer over it, and its leaving.
    Q_INVOKABLE QVariantMap chartLayout(double width, double height, double axisHeight) const;
    Q_INVOKABLE void chartHover(double x, double width);
    Q_INVOKABLE void chartLeave();
    // The timeline's track at a width, and the pointer on its segments.
    Q_INVOKABLE QVariantMap timelineLayout(double width) const;
    Q_INVOKABLE void segmentEntered(int id);
    Q_INVOKABLE void segmentExited(int id);
    // The projects: by position in the rows.
    Q_INVOKABLE QVariantList projectWidths(double width, bool revealed) const;
    Q_INVOKABLE void projectEntered(int position);
    Q_INVOKABLE void projectExited(int position);
    Q_INVOKABLE QColor projectColor(int index, const QString& name) const;

    // The product page "Get Claude Code" opens.
    static QString productPage();

signals:
    void changed();
    // The strip's cells, apart: the day's comparison moves with the time, and the rest of the
    // page need not be looked at again for it.
    void cellsChanged();
    void tick();
    void hoverChanged();
    void copiedChanged();
    void turnsChanged();
    void scanningChanged();
    void pulseChanged();

private:
    ClaudeStatsStore& store() const { return *m_store; }
    const ClaudeSnapshot& snapshot() const { return m_store->snapshot(); }
    const ClaudeRangeStats& rangeStats() const;
    QDateTime now() const;
    void haptic(bool alignment);
    void onSnapshot();
    void onScanning();
    void startSpinning();
    // When the live state ends: the newest activity plus kLiveSeconds; invalid when it does
    // not end by the clock (not live, or no time known).
    QDateTime liveEnd() const;
    // Arms the single shot at the live state's end while the page shows it, and starts or
    // stops the pulse to match.
    void followLive();
    void stepPulse();
    // Announces the values of `changed` and of the strip that differ from those announced last,
    // so a snapshot or a viewer change that shows nothing new re-evaluates nothing.
    void publish();
    QVariantList shownValues() const;
    QVariantList hoverValues() const;

    QPointer<ClaudeStatsStore> m_store;
    bool m_viewing = false;
    bool m_appeared = false;
    bool m_copied = false;
    bool m_wasScanning = false;
    bool m_spinning = false;
    bool m_tapping = false;
    int m_turns = 0;
    int m_hoveredBar = -1;
    int m_hoveredSegment = -1;
    int m_hoveredProject = -1;
    ScheduledWork m_tick;
    ScheduledWork m_spinSoon;
    ScheduledWork m_liveEnd;
    QDateTime m_liveEndAt;
    AnimationBeat::Membership m_pulse;
    double m_pulseStart = 0;
    double m_pulseScale = 1;
    double m_pulseOpacity = 0;
    QHash<int, double> m_lastPercent;
    QHash<int, bool> m_bump;
    QVariantList m_shown;
    QVariantList m_cells;
    QVariantList m_hoverShown;
};

} // namespace tindral
