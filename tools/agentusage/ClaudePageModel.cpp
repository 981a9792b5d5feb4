/*
 * Turns the store's snapshot, the chosen range and the hover state into the values a page shows,
 * largely as variant lists and maps. Store signals and the range setting lead to publish(), which
 * compares freshly computed values with the last ones and signals only a difference; what depends
 * on the clock is announced by tick(). appear() and disappear() bracket a viewing, and the regular
 * tick, the timer for the end of the live state and the pulse run only between them. Hover is held
 * as indices, with -1 for none.
 */
#include "tools/agentusage/ClaudePageModel.h"

#include "platform/CompactCount.h"
#include "platform/Haptics.h"
#include "platform/Pasteboard.h"
#include "platform/ReduceMotion.h"
#include "shell/ShellSettings.h"
#include "tools/agentusage/AgentUsageSettings.h"
#include "tools/agentusage/ClaudeCards.h"
#include "tools/agentusage/ClaudeFormats.h"

#include <QDesktopServices>
#include <QMimeData>
#include <QUrl>

namespace tindral {

using namespace claudecards;

namespace {

// The vendor's product page; the host is this build's.
constexpr const char* kProductPage = "https://www.anthropic.com/claude-code";
// In seconds, the unit Scheduler::after() takes; followLive() divides its milliseconds by 1000 for
// the same reason.
constexpr double kCopiedSeconds = 1.6;
constexpr double kBumpSeconds = 0.25;
constexpr double kTickSeconds = 30;

QString levelName(Level level)
{
    switch (level) {
    case Level::red: return QStringLiteral("red");
    case Level::accent: return QStringLiteral("accent");
    case Level::neutral: break;
    }
    return QStringLiteral("neutral");
}

} // namespace

ClaudePageModel::ClaudePageModel(QObject* parent) : ClaudePageModel(nullptr, parent) {}

// A null store selects the shared one, which is what the constructor without a store relies on.
ClaudePageModel::ClaudePageModel(ClaudeStatsStore* store, QObject* parent)
    : QObject(parent), m_store(store ? store : &ClaudeStatsStore::shared())
{
    connect(m_store, &ClaudeStatsStore::snapshotChanged, this, &ClaudePageModel::onSnapshot);
    connect(m_store, &ClaudeStatsStore::accessChanged, this, &ClaudePageModel::publish);
    connect(m_store, &ClaudeStatsStore::isScanningChanged, this, &ClaudePageModel::onScanning);
    // Reduced motion affects the pulse alone, so the change goes straight to followLive(), which
    // starts or stops it without publishing.
    connect(&ReduceMotion::shared(), &ReduceMotion::changed, this, &ClaudePageModel::followLive);
    observe<QString>(keys::claudeRange, this, [this](const QString& before, const QString& after) {
        if (before == after)
            return;
        // Both indices point into the old range's bars and projects, so they are dropped before
        // the values are rebuilt. The hovered segment stays, because the segments belong to the
        // snapshot and not to a range.
        m_hoveredBar = m_hoveredProject = -1;
        publish();
        emit hoverChanged();
    });
    m_wasScanning = m_store->isScanning();
    // The baselines are taken from the store as it stands, so the first publish() signals only
    // what really changed since construction.
    m_shown = shownValues();
    m_cells = statCells();
    m_hoverShown = hoverValues();
    // The limits present now are recorded as already seen and do not bump. value_or() gives a
    // temporary, and the loop's reference to its member keeps the whole temporary alive until the
    // loop ends.
    for (const ClaudeLimitWindow& w : snapshot().limits.value_or(ClaudeLimits()).windows)
        m_lastPercent.insert(int(w.kind), w.percent);
}

ClaudePageModel::~ClaudePageModel()
{
    // Ends a viewing that is still open, so that a page destroyed while shown does not leave the
    // store with a viewer. Without an open viewing it returns at once.
    disappear();
}

QString ClaudePageModel::productPage()
{
    return QString::fromLatin1(kProductPage);
}

QDateTime ClaudePageModel::now() const
{
    // Wall time, because it is compared with the dates in the snapshot. The pulse measures its
    // phase with continuousNow() instead, which serves only for differences.
    return Scheduler::shared().wallNow();
}

void ClaudePageModel::haptic(bool alignment)
{
    // Callers pass true for hovering and choosing a range, false for a finished copy.
    if (read(keys::enableHaptics))
        Haptics::shared().perform(alignment ? Haptics::Pattern::alignment : Haptics::Pattern::levelChange);
}

void ClaudePageModel::onSnapshot()
{
    // A rise of a limit's percentage bumps its figure for a moment.
    if (snapshot().limits) {
        for (const ClaudeLimitWindow& w : snapshot().limits->windows) {
            const int kind = int(w.kind);
            const auto last = m_lastPercent.constFind(kind);
            // A kind without an earlier figure does not bump. 40 followed by 42 does; 42 followed
            // by 42, or by 3 after a reset, does not.
            if (last != m_lastPercent.constEnd() && w.percent > *last) {
                m_bump[kind] = true;
                Scheduler::shared().after(kBumpSeconds, this, [this, kind] {
                    m_bump[kind] = false;
                                    emit tick();
                });
            }
            // Stored after the comparison and also when the figure fell, so the next rise counts
            // from the newest value: in 90, 3, 5 the 5 bumps. A kind absent from a snapshot keeps
            // its last figure.
            m_lastPercent[kind] = w.percent;
        }
    }
    const int segments = int(snapshot().segments.size());
    // With two segments left, a hovered 2 is cleared and a hovered 1 is kept.
    if (m_hoveredSegment >= segments)
        m_hoveredSegment = -1;
    publish();
    // The clock's values (the chip, the limits and the timeline drawn from them) follow every
    // new snapshot; the hover's only when they differ.
    emit tick();
    // The list is built after the segment index was corrected, so a cleared segment counts as a
    // difference and is signalled.
    if (QVariantList hover = hoverValues(); hover != m_hoverShown) {
        m_hoverShown = std::move(hover);
        emit hoverChanged();
    }
}

void ClaudePageModel::publish()
{
    if (!m_store)
        return;   // the store went before the page
    // The new list is stored before the signal goes out, so a slot that leads back into publish()
    // finds no difference and the signal does not repeat.
    if (QVariantList shown = shownValues(); shown != m_shown) {
        m_shown = std::move(shown);
        emit changed();
    }
    // The strip's cells are compared apart from the rest, so a new figure in one group does not
    // make the other be read again.
    if (QVariantList cells = statCells(); cells != m_cells) {
        m_cells = std::move(cells);
        emit cellsChanged();
    }
    // Needed even when nothing above differed: newer activity moves the live end, yet the time of
    // the last activity is not among the compared values.
    followLive();
}

QDateTime ClaudePageModel::liveEnd() const
{
    // An invalid date means that there is no end to wait for.
    if (!snapshot().activeProject || !snapshot().lastActivity)
        return {};
    return snapshot().lastActivity->addSecs(kLiveSeconds);
}

// Keeps one timer for the end of the live state and the pulse in step with the present state. It
// can be called again at any moment: an unchanged end with its timer still active is left alone,
// and so is a pulse already in the wanted state.
void ClaudePageModel::followLive()
{
    // The order matters: isLive() is not asked once the store is gone or the page is not viewed.
    const bool live = m_store && m_viewing && isLive();
    const QDateTime end = live ? liveEnd() : QDateTime();
    if (!end.isValid()) {
        m_liveEnd.cancel();
        m_liveEndAt = {};
    } else if (end != m_liveEndAt || !m_liveEnd.isActive()) {
        // The snapshot says live as of its making; the chip, its dot and the timeline's end
        // turn idle when the newest activity gets too old, whether or not a snapshot comes.
        m_liveEnd.cancel();
        m_liveEndAt = end;
        // The clock is read again here and may have passed the end since isLive() looked, so a
        // negative span becomes 0. Otherwise 1,500 ms give a delay of 1.5 s.
        m_liveEnd = Scheduler::shared().after(std::max<qint64>(0, now().msecsTo(end)) / 1000.0, this, [this] {
            publish();     // re-arms itself should the clock have fired a moment early
            emit tick();   // the chip's text and the timeline's end label
        });
    }
    const bool pulse = live && !ReduceMotion::shared().enabled();
    // The handle itself records whether the pulse runs, so the beat is neither joined nor left
    // twice.
    if (pulse == m_pulse.isActive())
        return;
    if (pulse) {
        m_pulseStart = Scheduler::shared().continuousNow();
        m_pulse = AnimationBeat::shared().join(kPulseStepsPerSecond, this, [this] { stepPulse(); });
        // Draws the first step now, without waiting for the beat. It needs m_pulseStart, which is
        // why that is set first.
        stepPulse();
    } else {
        m_pulse.cancel();
        // Leaves the halo at its plain size and fully transparent, not frozen in the middle of a
        // pulse.
        m_pulseScale = 1;
        m_pulseOpacity = 0;
        emit pulseChanged();
    }
}

void ClaudePageModel::stepPulse()
{
    // The halo follows from the time elapsed since the start and not from a count of steps, so a
    // late beat makes a larger step but does not slow the pulse.
    const PulseHalo halo = pulseHalo(Scheduler::shared().continuousNow() - m_pulseStart, kPulseSeconds);
    m_pulseScale = halo.scale;
    m_pulseOpacity = halo.opacity;
    emit pulseChanged();
}

// The values compared by publish(). A value announced only by changed() has to be listed here, or
// its change goes unnoticed while the others stay equal. The chip's text, the limit meters and the
// timeline's layout are left out because they are computed from now() and follow tick().
QVariantList ClaudePageModel::shownValues() const
{
    return {body(), emptyKind(), emptyIcon(), emptyTitle(), emptyMessage(), emptyAction(), copyEnabled(),
            mostlyText(), isLive(), streakText(), streakTooltip(), rangeCode(), m_appeared, buckets(),
            showLimits(), showTimeline(), timelineTitle(), projectsTitle(), projectRows()};
}

QVariantList ClaudePageModel::hoverValues() const
{
    return {timelineSummary(), legendRows(), m_hoveredSegment};
}

void ClaudePageModel::onScanning()
{
    const bool scanning = store().isScanning();
    // Only the step from idle to scanning counts, so a repeated signal during one scan arms no
    // second timer.
    if (scanning && !m_wasScanning) {
        // True only while tapRefresh() is inside refresh(). A scan started by a tap spins at once;
        // one that starts by itself spins only if it is still running after kSpinAfterSeconds.
        if (m_tapping)
            startSpinning();
        else if (m_viewing)
            m_spinSoon = Scheduler::shared().after(kSpinAfterSeconds, this, [this] {
                if (store().isScanning() && m_viewing)
                    startSpinning();
            });
    } else if (!scanning) {
        // Cancelling the waiting timer is what keeps a scan shorter than the delay from spinning
        // at all.
        m_spinSoon.cancel();
        m_spinning = false;
    }
    m_wasScanning = scanning;
    emit scanningChanged();
}

void ClaudePageModel::startSpinning()
{
    m_spinSoon.cancel();
    // m_spinning stays set until onScanning() sees the scan end, so one scan adds at most one turn
    // here.
    if (m_spinning)
        return;
    m_spinning = true;
    ++m_turns;
    emit turnsChanged();
}

const ClaudeRangeStats& ClaudePageModel::rangeStats() const
{
    // The method returns a reference, so a range without figures needs an object that outlives the
    // call. Callers then read empty lists and zeros and need no null check.
    static const ClaudeRangeStats empty;
    const ClaudeRangeStats* s = snapshot().stats(range());
    return s ? *s : empty;
}

// ---- Body ---------------------------------------------------------------------------------

QString ClaudePageModel::body() const
{
    // A granted folder without sessions, a folder not yet chosen and a missing installation all
    // give "empty"; emptyKind() tells the three apart.
    switch (store().access()) {
    case ClaudeStatsStore::Access::unknown: return QStringLiteral("skeleton");
    case ClaudeStatsStore::Access::granted:
        return snapshot().isEmpty ? QStringLiteral("empty") : QStringLiteral("dashboard");
    case ClaudeStatsStore::Access::needsFolder:
    case ClaudeStatsStore::Access::notInstalled: return QStringLiteral("empty");
    }
    return QStringLiteral("skeleton");
}

QString ClaudePageModel::emptyKind() const
{
    // Gives an empty string for the dashboard and for unknown access. The icon, title, message and
    // action treat that like "noSessions", since each tests only for the other two kinds.
    switch (store().access()) {
    case ClaudeStatsStore::Access::granted: return snapshot().isEmpty ? QStringLiteral("noSessions") : QString();
    case ClaudeStatsStore::Access::needsFolder: return QStringLiteral("needsFolder");
    case ClaudeStatsStore::Access::notInstalled: return QStringLiteral("notInstalled");
    case ClaudeStatsStore::Access::unknown: break;
    }
    return QString();
}

QString ClaudePageModel::emptyIcon() const
{
    const QString kind = emptyKind();
    if (kind == QLatin1String("needsFolder"))
        return QStringLiteral("lock.open");
    if (kind == QLatin1String("notInstalled"))
        return QStringLiteral("terminal");
    return QStringLiteral("sparkles");
}

QString ClaudePageModel::emptyTitle() const
{
    const QString kind = emptyKind();
    if (kind == QLatin1String("needsFolder"))
        return QStringLiteral("Allow access to Claude Code");
    if (kind == QLatin1String("notInstalled"))
        return QStringLiteral("Claude Code isn't set up");
    return QStringLiteral("No sessions yet");
}

QString ClaudePageModel::emptyMessage() const
{
    const QString kind = emptyKind();
    if (kind == QLatin1String("needsFolder"))
        return QStringLiteral("Select your .claude folder once so the notch can read your usage. Nothing leaves your computer.");
    if (kind == QLatin1String("notInstalled"))
        return QStringLiteral("Install Claude Code and start a session. Tokens, tool calls and spend appear here.");
    return QStringLiteral("Run claude in a terminal. Your usage shows up here as you work.");
}

QString ClaudePageModel::emptyAction() const
{
    const QString kind = emptyKind();
    if (kind == QLatin1String("needsFolder"))
        return QStringLiteral("Choose Folder…");
    if (kind == QLatin1String("notInstalled"))
        return QStringLiteral("Get Claude Code");
    return QStringLiteral("Open Claude");
}

void ClaudePageModel::emptyActionTriggered()
{
    // Branches on the same kinds as emptyAction(), so that the button does what its label says;
    // the two have to change together.
    const QString kind = emptyKind();
    if (kind == QLatin1String("needsFolder"))
        chooseFolder();
    else if (kind == QLatin1String("notInstalled"))
        getClaudeCode();
    else
        openClaude();
}

// ---- Header --------------------------------------------------------------------------------

bool ClaudePageModel::copyEnabled() const
{
    // Also decides whether showLogs() acts. It holds for a granted folder that has no sessions
    // yet.
    return store().access() == ClaudeStatsStore::Access::granted;
}

QString ClaudePageModel::mostlyText() const
{
    return snapshot().topModel ? QStringLiteral("Mostly ") + *snapshot().topModel : QString();
}

QString ClaudePageModel::chipText() const
{
    // The snapshot can still name an active project after the live end has passed, so the project
    // is handed on only while isLive() holds.
    return liveChipText(isLive() ? snapshot().activeProject : std::nullopt, snapshot().lastActivity, now());
}

bool ClaudePageModel::isLive() const
{
    const QDateTime end = liveEnd();
    // An active project without a known last activity has an invalid end and counts as live with
    // no limit. With a valid end, the moment of the end itself is already idle.
    return snapshot().activeProject && (!end.isValid() || now() < end);
}

QString ClaudePageModel::streakText() const
{
    // A streak of 1 gives an empty text and 2 gives "2d". The tooltip has no such threshold.
    return snapshot().streak >= 2 ? QString::number(snapshot().streak) + QLatin1Char('d') : QString();
}

QString ClaudePageModel::streakTooltip() const
{
    return QString::number(snapshot().streak) + QStringLiteral("-day streak");
}

bool ClaudePageModel::isScanning() const
{
    return store().isScanning();
}

void ClaudePageModel::appear()
{
    // A repeated call would begin a second viewing, while disappear() ends only one.
    if (m_viewing)
        return;
    // Set before beginViewing(), so that a scan reported during that call already finds a viewed
    // page in onScanning().
    m_viewing = true;
    store().beginViewing();
    m_appeared = true;
    // The chip, the meters and the timeline are computed from now(), so they have to be read again
    // while the snapshot stays the same.
    m_tick = Scheduler::shared().every(kTickSeconds, 0, this, [this] {
            emit tick();
    });
    // m_appeared is among the compared values, so this signals the appearance even when the
    // figures are the old ones.
    publish();
}

void ClaudePageModel::disappear()
{
    if (!m_viewing)
        return;
    // Cleared before the calls below, because followLive() stops its timer and the pulse on seeing
    // a page that is not viewed.
    m_viewing = false;
    m_tick.cancel();
    // Drops a spin that is still waiting. One already begun lasts until the scan ends.
    m_spinSoon.cancel();
    if (m_store)
        m_store->endViewing();
    m_appeared = false;
    publish();
    followLive();   // the pulse and the live end stop with the page, the store gone or not
}

void ClaudePageModel::tapRefresh()
{
    // Each tap adds a turn, whether or not the store starts a scan for it.
    ++m_turns;
    emit turnsChanged();
    // The flag covers just this call: a scan reported after refresh() has returned counts as an
    // ordinary one and waits for the delay.
    m_tapping = true;
    store().refresh();
    m_tapping = false;
}

void ClaudePageModel::chooseFolder()
{
    store().chooseFolder();
}

void ClaudePageModel::openClaude()
{
    store().openClaude();
}

void ClaudePageModel::showLogs()
{
    if (copyEnabled())
        store().showLogsInFinder();
}

void ClaudePageModel::getClaudeCode()
{
    // Strict parsing makes a malformed address invalid where the default mode would try to correct
    // it; nothing is opened then.
    const QUrl url(productPage(), QUrl::StrictMode);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void ClaudePageModel::copySummary()
{
    const QString text = store().summaryText(range());
    // Without a summary the clipboard keeps what it holds, and neither the haptic nor the copied
    // mark appears.
    if (text.isEmpty())
        return;
    auto* data = new QMimeData();
    data->setText(text);
    Pasteboard::shared().write(data);
    haptic(false);
    m_copied = true;
    emit copiedChanged();
    // Each copy's reset fires at its own time; a second copy does not extend the first.
    Scheduler::shared().after(kCopiedSeconds, this, [this] {
        m_copied = false;
        emit copiedChanged();
    });
}

// ---- Range and strip -----------------------------------------------------------------------

QString ClaudePageModel::rangeCode() const
{
    return claudeRangeCode(range());
}

ClaudeRange ClaudePageModel::range() const
{
    // A stored text that is no exact code, such as "1d", reads as day.
    return claudeRangeFromCode(read(keys::claudeRange)).value_or(ClaudeRange::day);
}

void ClaudePageModel::selectRange(const QString& code)
{
    const auto chosen = claudeRangeFromCode(code);
    if (!chosen || *chosen == range())
        return;
    haptic(true);
    // Only the setting is written. The observer made in the constructor clears the hover and
    // publishes, so a change made elsewhere takes the same path.
    write(keys::claudeRange, claudeRangeCode(*chosen));
}

QVariantList ClaudePageModel::statCells() const
{
    QVariantList out;
    // The qualified name is needed: inside the class, plain statCells finds this method and hides
    // the function in claudecards.
    for (const StatCell& c : claudecards::statCells(rangeStats(), range(), m_appeared))
        out.append(QVariantMap{{"label", c.label.toUpper()}, {"value", c.value}, {"note", c.note},
                               {"hoverNote", c.hoverNote}, {"tooltip", c.tooltip}, {"hasDelta", c.hasDelta},
                               {"deltaUp", c.deltaUp}, {"neutralDelta", c.neutralDelta}, {"delta", c.delta}});
    return out;
}

// ---- Chart ---------------------------------------------------------------------------------

QVariantList ClaudePageModel::buckets() const
{
    QVariantList out;
    for (const ClaudeBucket& b : rangeStats().buckets)
        out.append(QVariantMap{{"detail", b.detail}, {"messages", QString::number(b.messages)},
                               {"toolCalls", QString::number(b.toolCalls)}, {"tokens", formatCompactCount(b.tokens)},
                               {"isFuture", b.isFuture}});
    return out;
}

QVariantMap ClaudePageModel::chartLayout(double width, double height, double axisHeight) const
{
    // Turns the -1 of "none hovered" into an absent value, as the timeline and project methods
    // below also do.
    const auto hovered = m_hoveredBar >= 0 ? std::optional<int>(m_hoveredBar) : std::nullopt;
    const ChartGeometry g = chartGeometry(rangeStats().buckets, width, height, axisHeight, hovered);
    QVariantList bars;
    for (const ChartBar& b : g.bars)
        bars.append(QVariantMap{{"messagesHeight", b.messagesHeight}, {"toolCallsHeight", b.toolCallsHeight},
                                {"messagesEmpty", b.messagesEmpty}, {"toolCallsEmpty", b.toolCallsEmpty},
                                {"isFuture", b.isFuture}, {"label", b.label}, {"focusLabel", b.focusLabel}});
    return {{"slotWidth", g.slotWidth}, {"plotHeight", g.plotHeight}, {"gap", g.gap}, {"barWidth", g.barWidth},
            {"bars", bars}, {"tooltipX", g.tooltipX}};
}

void ClaudePageModel::chartHover(double x, double width)
{
    const auto slot = chartSlotAt(rangeStats().buckets, x, width);
    // A move within the same bar ends here, so the haptic comes once for each newly hovered bar
    // and not for every pointer event. Where no slot is found the last bar stays hovered until
    // chartLeave().
    if (!slot || *slot == m_hoveredBar)
        return;
    haptic(true);
    m_hoveredBar = *slot;
    emit hoverChanged();
}

void ClaudePageModel::chartLeave()
{
    if (m_hoveredBar < 0)
        return;
    m_hoveredBar = -1;
    emit hoverChanged();
}

// ---- Bottom row ----------------------------------------------------------------------------

bool ClaudePageModel::showLimits() const
{
    // True also for limits with an empty window list. Besides the meters it selects the timeline
    // and project titles and is passed on for the timeline summary and the legend.
    return snapshot().limits.has_value();
}

QVariantList ClaudePageModel::limitMeters() const
{
    QVariantList out;
    if (!snapshot().limits)
        return out;
    // Read once, so that the meters are computed for the same moment.
    const QDateTime at = now();
    const auto& windows = snapshot().limits->windows;
    // The first two windows in the snapshot's order: four windows give two meters, one gives one.
    // The type is named because 2 is an int and size() a qsizetype.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, windows.size()); ++i) {
        const LimitMeter m = limitMeter(windows[i], at, m_appeared);
        // An absent elapsed value goes out as 0, and hasElapsed tells it from a real 0. A kind
        // that has not bumped yet is not in m_bump and reads as false.
        out.append(QVariantMap{{"title", m.title}, {"percent", m.percent}, {"level", levelName(m.level)},
                               {"hasReset", m.hasReset}, {"resetText", m.resetText}, {"fill", m.fill},
                               {"hasElapsed", m.elapsed.has_value()}, {"elapsed", m.elapsed.value_or(0)},
                               {"glow", m.glow}, {"bump", m_bump.value(int(windows[i].kind), false)}});
    }
    return out;
}

QString ClaudePageModel::timelineTitle() const
{
    return showLimits() ? QStringLiteral("TODAY") : QStringLiteral("TODAY'S SESSIONS");
}

QString ClaudePageModel::timelineSummary() const
{
    const auto hovered = m_hoveredSegment >= 0 ? std::optional<int>(m_hoveredSegment) : std::nullopt;
    return claudecards::timelineSummary(snapshot().segments, hovered, showLimits());
}

QVariantMap ClaudePageModel::timelineLayout(double width) const
{
    const TimelineLayout t = claudecards::timelineLayout(snapshot().segments, snapshot().timelineStart, now(), width,
                                                         isLive());
    QVariantList ticks, segments;
    for (double x : t.ticks)
        ticks.append(x);
    for (const TimelineSegmentView& s : t.segments)
        segments.append(QVariantMap{{"x", s.x}, {"width", s.width}, {"opacity", s.opacity}});
    return {{"ticks", ticks}, {"segments", segments}, {"startLabel", t.startLabel}, {"endLabel", t.endLabel}};
}

void ClaudePageModel::segmentEntered(int id)
{
    if (id == m_hoveredSegment)
        return;
    haptic(true);
    m_hoveredSegment = id;
    emit hoverChanged();
}

void ClaudePageModel::segmentExited(int id)
{
    // Only the segment still hovered clears it, whichever event of a move comes first.
    if (id != m_hoveredSegment)
        return;
    m_hoveredSegment = -1;
    emit hoverChanged();
}

QString ClaudePageModel::projectsTitle() const
{
    return showLimits() ? QStringLiteral("PROJECTS") : QStringLiteral("TOKENS BY PROJECT");
}

QVariantList ClaudePageModel::projectRows() const
{
    QVariantList out;
    const QList<ClaudeProjectShare> rows = claudecards::projectRows(rangeStats().projects);
    // The loop runs by position because projectColor() takes the row's index along with its name.
    for (qsizetype i = 0; i < rows.size(); ++i)
        out.append(QVariantMap{{"name", rows[i].name}, {"percent", percentText(rows[i].fraction)},
                               {"color", projectColor(int(i), rows[i].name)},
                               {"tooltip", rows[i].name + QStringLiteral(": ") + formatCompactCount(rows[i].tokens)
                                               + QStringLiteral(" tokens")}});
    return out;
}

QVariantList ClaudePageModel::legendRows() const
{
    // Counted on the same shortened call that projectRows() and projectWidths() use, so that a row
    // index means the same project in all three.
    const int count = int(claudecards::projectRows(rangeStats().projects).size());
    const auto hovered = m_hoveredProject >= 0 ? std::optional<int>(m_hoveredProject) : std::nullopt;
    QVariantList out;
    for (int i : claudecards::legendRows(count, showLimits(), hovered))
        out.append(i);
    return out;
}

QVariantList ClaudePageModel::projectWidths(double width, bool revealed) const
{
    QVariantList out;
    for (double w : projectPieceWidths(claudecards::projectRows(rangeStats().projects), width, revealed))
        out.append(w);
    return out;
}

void ClaudePageModel::projectEntered(int position)
{
    if (position == m_hoveredProject)
        return;
    haptic(true);
    m_hoveredProject = position;
    emit hoverChanged();
}

void ClaudePageModel::projectExited(int position)
{
    // When the pointer moves from row 0 to row 1, the entry to 1 may arrive before the exit from
    // 0. That late exit must not clear the new hover.
    if (position != m_hoveredProject)
        return;
    m_hoveredProject = -1;
    emit hoverChanged();
}

QColor ClaudePageModel::projectColor(int index, const QString& name) const
{
    return claudecards::projectColor(index, name, QColor(Qt::white));
}

} // namespace tindral
