/*
 * Decides what the closed notch shows and how large it is. Free functions in closedcontent do the
 * deciding on a plain Inputs snapshot: two ordered rule tables pick the top row and the sneak row,
 * and small formulas give the sizes. ClosedNotchModel wraps them for QML: the changes it observes
 * lead to refresh, which takes a new snapshot and emits changed, after which the getters compute
 * from that snapshot. In the other direction, sendEventBack passes a level from the view to the
 * volume or brightness service.
 */
#include "ClosedNotchModel.h"

#include "shell/ClosedDuvivSize.h"
#include "shell/ShellSettings.h"
#include "duviv/DuvivSettings.h"
#include "hud/HudSettings.h"
#include "shell/VessaViewCoordinator.h"
#include "shell/VessaViewModel.h"
#include "hud/BatteryStatusViewModel.h"
#include "hud/BrightnessManager.h"
#include "hud/VolumeManager.h"
#include "media/MusicManager.h"
#include "platform/BenchTrace.h"
#include "platform/SettingsStore.h"
#include "shell/FeatureRegistry.h"

#include <algorithm>
#include <cmath>

namespace tindral {

namespace closedcontent {

using S = SneakContentType;

// These strings are what QML receives as the row's name, so renaming one changes what the views
// must compare with. The switch has no default, which lets the compiler warn when a new row is not
// named here.
QString caseName(TopRow row)
{
    switch (row) {
    case TopRow::battery: return QStringLiteral("battery");
    case TopRow::inlineHUD: return QStringLiteral("inlineHUD");
    case TopRow::message: return QStringLiteral("message");
    case TopRow::taskFocus: return QStringLiteral("taskFocus");
    case TopRow::timers: return QStringLiteral("timers");
    case TopRow::music: return QStringLiteral("music");
    case TopRow::quibPeek: return QStringLiteral("quibPeek");
    case TopRow::plain: return QStringLiteral("plain");
    case TopRow::header: return QStringLiteral("header");
    }
    return {};
}

QString caseName(SneakRow row)
{
    switch (row) {
    case SneakRow::none: return QStringLiteral("none");
    case SneakRow::systemIndicator: return QStringLiteral("systemIndicator");
    case SneakRow::wellness: return QStringLiteral("wellness");
    case SneakRow::task: return QStringLiteral("task");
    case SneakRow::music: return QStringLiteral("music");
    }
    return {};
}

// Without a view model the size, open and hidden fields keep their defaults, while the shared
// sources and settings are still read.
Inputs currentInputs(const VessaViewModel* vm)
{
    Inputs in;
    ClosedNotchInputs& n = in.notch;
    const VessaViewCoordinator& c = VessaViewCoordinator::shared();
    if (vm) {
        n.W = vm->closedDuvivSize().width();
        n.H = vm->effectiveClosedDuvivHeight();
        n.open = vm->isOpen();
        n.hideOnClosed = vm->hideOnClosed();
    }
    n.helloAnimationRunning = c.helloAnimationRunning();
    n.expandingShow = c.expandingView().show;
    n.expandingType = c.expandingView().type;
    const FeatureRegistry& features = FeatureRegistry::shared();
    n.hasLiveMessage = features.isLive(QStringLiteral("message"));
    n.hasFocusSessions = features.isLive(QStringLiteral("taskFocus"));
    n.hasLiveTimers = features.isLive(QStringLiteral("timers"));
    n.isPlaying = MusicManager::shared().isPlaying();
    n.isPlayerIdle = MusicManager::shared().isPlayerIdle();
    n.musicLiveActivityEnabled = c.musicLiveActivityEnabled();
    n.showPowerStatusNotifications = read(keys::showPowerStatusNotifications);
    n.showTaskFocusLiveActivity = read(keys::showTaskFocusLiveActivity);
    n.showTimersLiveActivity = read(keys::showTimersLiveActivity);
    n.showNotHumanFace = read(keys::showNotHumanFace);
    n.inlineSneakPeekStyle = read(keys::sneakPeekStyles) == SneakPeekStyle::inlineStyle;
    in.sneakShow = c.sneakPeek().show;
    in.sneakType = c.sneakPeek().type;
    in.inlineHUD = read(keys::inlineHUD);
    return in;
}

bool showsGreeting(const Inputs& in)
{
    return in.notch.helloAnimationRunning;
}

bool showsMusicActivity(const Inputs& in)
{
    const ClosedNotchInputs& n = in.notch;
    // A paused track keeps its row until the player counts as idle. An expanding item blocks it
    // unless that item is music itself.
    return (!n.expandingShow || n.expandingType == S::music) && !n.open && (n.isPlaying || !n.isPlayerIdle) &&
           n.musicLiveActivityEnabled && !n.hideOnClosed;
}

// The order is the priority: while a battery notice expands over playing music, battery wins, and
// music can return once the notice ends. Plain takes every closed notch that no earlier rule
// claimed, so header is reached only while the notch is open. A new rule must therefore stand
// before plain to have an effect when closed.
const std::array<TopRowRule, 9>& topRowRules()
{
    static const std::array<TopRowRule, 9> rules{{
        {TopRow::battery,
         [](const Inputs& in) {
             return in.notch.expandingType == S::battery && in.notch.expandingShow && !in.notch.open &&
                    in.notch.showPowerStatusNotifications;
         }},
        {TopRow::inlineHUD,
         [](const Inputs& in) {
             const S t = in.sneakType;
             // Music, wellness and task peeks have sneak rows of their own, and battery has its
             // own top row. What remains, such as volume, shows here when inlineHUD is on; the
             // systemIndicator rule asks for it to be off, so one peek never fills both rows.
             return in.sneakShow && in.inlineHUD && t != S::music && t != S::battery && t != S::wellness &&
                    t != S::task && !in.notch.open;
         }},
        {TopRow::message, [](const Inputs& in) { return closednotch::showsMessageActivity(in.notch); }},
        {TopRow::taskFocus, [](const Inputs& in) { return closednotch::showsTaskFocusActivity(in.notch); }},
        {TopRow::timers, [](const Inputs& in) { return closednotch::showsTimersActivity(in.notch); }},
        {TopRow::music, showsMusicActivity},
        {TopRow::quibPeek, [](const Inputs& in) { return closednotch::showsQuibPeek(in.notch); }},
        {TopRow::plain, [](const Inputs& in) { return !in.notch.open; }},
        {TopRow::header, [](const Inputs&) { return true; }},
    }};
    return rules;
}

TopRow topRow(const Inputs& in)
{
    for (const TopRowRule& rule : topRowRules())
        if (rule.applies(in))
            return rule.row;
    return TopRow::header;
}

// The rules test for different peek types, so at most one can match and their order does not
// affect the result.
const std::array<SneakRowRule, 4>& sneakRowRules()
{
    static const std::array<SneakRowRule, 4> rules{{
        {SneakRow::systemIndicator,
         [](const Inputs& in) {
             const S t = in.sneakType;
             // Unlike the three rules below, this one does not look at hideOnClosed, so a level
             // change gets its row even when the closed notch is hidden.
             return (t == S::brightness || t == S::volume || t == S::backlight || t == S::mic || t == S::download) &&
                    !in.inlineHUD && !in.notch.open;
         }},
        {SneakRow::wellness,
         [](const Inputs& in) { return in.sneakType == S::wellness && !in.notch.open && !in.notch.hideOnClosed; }},
        {SneakRow::task,
         [](const Inputs& in) { return in.sneakType == S::task && !in.notch.open && !in.notch.hideOnClosed; }},
        {SneakRow::music,
         [](const Inputs& in) {
             // With the inline style chosen, a music peek gets no sneak row.
             return in.sneakType == S::music && !in.notch.open && !in.notch.hideOnClosed &&
                    !in.notch.inlineSneakPeekStyle;
         }},
    }};
    return rules;
}

SneakRow sneakRow(const Inputs& in)
{
    if (!in.sneakShow)
        return SneakRow::none;
    for (const SneakRowRule& rule : sneakRowRules())
        if (rule.applies(in))
            return rule.row;
    return SneakRow::none;
}

// For W = 200 and H = 32 this gives 200 - 6 + 280 = 474 by 44.
Size messageActivitySize(double W, double H)
{
    return {W - kDuvivInset + 2 * closednotch::messageSideWidth, H + closednotch::messageExtraHeight};
}

double activityBlockWidth(double W)
{
    return W - kDuvivInset;
}

double activityHeight(double H)
{
    return H + closednotch::messageExtraHeight;
}

double sideActivityWidth(double W)
{
    return activityBlockWidth(W) + 2 * closednotch::timersSideWidth;
}

// For W = 200 and H = 32 the width is 200 + 10 + 20 = 230. Below a height of 12 the last part
// stays 0 instead of narrowing the strip.
Size quibPeekStripSize(double W, double H)
{
    return {W + 10 + std::max(H - 12, 0.0), H};
}

Size plainStripSize(double W, double H)
{
    return {std::max(W - 20, 0.0), H};
}

double batteryBlockWidth(double W)
{
    return W + 10;
}

double headerHeight(double H)
{
    return std::max(H, kMinimumHeaderHeight);
}

double headerOpacity(double gestureProgress)
{
    if (gestureProgress == 0)
        return 1;
    // Both scroll directions fade alike, 0.1 per unit: a progress of 2 or -2 gives 0.8, and from 3
    // on it stays at 0.7.
    return 1 - std::min(std::abs(gestureProgress) * 0.1, 0.3);
}

std::optional<float> clampedLevel(double level)
{
    // This test has to come first: comparisons with NaN are false, so min and max below would hand
    // it through unchanged.
    if (std::isnan(level))
        return std::nullopt;
    float v = float(level);
    v = std::min(v, 1.0f);
    v = std::max(v, 0.0f);
    return v;
}

void sendEventBack(SneakContentType type, double level, VolumeManager& volume, BrightnessManager& brightness)
{
    if (type != S::brightness && type != S::volume)
        return;
    const std::optional<float> clamped = clampedLevel(level);
    if (!clamped)
        return;
    const float v = *clamped;
    if (type == S::brightness) {
        // The call runs later, when the service might be gone, so the job holds a guarded pointer
        // and not the reference.
        QPointer<BrightnessManager> target(&brightness);
        Scheduler::shared().soon([target, v] {
            if (target)
                target->setBrightness(v);
        });
        return;
    }
    // toggleMute flips the state, so each call depends on what it was before. Muted with level
    // 0.4: unmute, then set 0.4. Not muted with level 0: set 0, then mute. Muted with level 0: no
    // toggle, and it stays muted.
    const bool wasMuted = volume.isOutputMuted();
    if (wasMuted && v > 0)
        volume.toggleMute();
    volume.setDeviceVolume(v);
    if (v == 0 && !wasMuted)
        volume.toggleMute();
    volume.publish(volume.isOutputMuted(), true, v);
}

} // namespace closedcontent

// ---- model ------------------------------------------------------------------------------

ClosedNotchModel::ClosedNotchModel(QObject* parent) : QObject(parent)
{
    // A change to any setting causes a full refresh, so a newly read setting needs no connection
    // of its own.
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, &ClosedNotchModel::refresh);
    VessaViewCoordinator* c = &VessaViewCoordinator::shared();
    // The loop works because these signals share one member pointer type; a signal with other
    // parameters needs its own connect.
    for (auto signal : {&VessaViewCoordinator::expandingViewChanged, &VessaViewCoordinator::sneakPeekChanged,
                        &VessaViewCoordinator::helloAnimationRunningChanged,
                        &VessaViewCoordinator::musicLiveActivityEnabledChanged,
                        &VessaViewCoordinator::protoDarkModeChanged})
        connect(c, signal, this, &ClosedNotchModel::refresh);
    FeatureRegistry::shared().observeActivities(this, [this] { refresh(); });
    connect(&MusicManager::shared(), &MusicManager::playbackChanged, this, &ClosedNotchModel::refresh);
    // The snapshot takes nothing from the battery model, so its changes are passed on as changed
    // without reading the inputs again.
    connect(&BatteryStatusViewModel::shared(), &BatteryStatusViewModel::changed, this, &ClosedNotchModel::changed);
    refresh();
    m_prepareWork = Scheduler::shared().after(kPrepareIndicatorSeconds, this, [this] {
        m_prepareIndicator = true;
        emit prepareIndicatorChanged();
    });
}

ClosedNotchModel::~ClosedNotchModel()
{
    m_prepareWork.cancel();
}

void ClosedNotchModel::indicatorMade() const
{
    trace::mark("closed-indicator-made");
}

void ClosedNotchModel::setVm(VessaViewModel* vm)
{
    if (vm == m_vm)
        return;
    // Only the links to the old view model are cut, by their stored handles. Left in place, they
    // would go on refreshing this model for a window it no longer serves.
    for (const auto& c : m_vmConnections)
        disconnect(c);
    m_vmConnections.clear();
    m_vm = vm;
    if (m_vm) {
        for (auto signal : {&VessaViewModel::duvivStateChanged, &VessaViewModel::closedDuvivSizeChanged,
                            &VessaViewModel::closedGeometryChanged, &VessaViewModel::hideOnClosedChanged})
            m_vmConnections.push_back(connect(m_vm, signal, this, &ClosedNotchModel::refresh));
    }
    emit vmChanged();
    refresh();
}

// Hover and gesture have a signal of their own, so moving the pointer or scrolling does not make
// the views evaluate rows and sizes again.
void ClosedNotchModel::setHovering(bool hovering)
{
    if (hovering == m_isHovering)
        return;
    m_isHovering = hovering;
    emit viewStateChanged();
}

void ClosedNotchModel::setGestureProgress(double progress)
{
    if (progress == m_gestureProgress)
        return;
    m_gestureProgress = progress;
    emit viewStateChanged();
}

// Every field is updated before changed is emitted, so a view that reads several properties in
// response gets values from the same refresh. The signal goes out even when nothing differs.
void ClosedNotchModel::refresh()
{
    m_inputs = closedcontent::currentInputs(m_vm);
    const VessaViewCoordinator& c = VessaViewCoordinator::shared();
    m_sneakValue = c.sneakPeek().value;
    m_sneakIcon = c.sneakPeek().icon;
    m_darkHeader = c.protoDarkMode();
    // The greeting is sized by the main display's closed notch, whichever display this is.
    m_helloWidth = m_inputs.notch.helloAnimationRunning ? closedDuvivSize(std::nullopt).width() : 0;
    emit changed();
}

QUrl ClosedNotchModel::activityUrl(const QString& name) const
{
    const ClosedActivityRegistration* activity = FeatureRegistry::shared().closedActivity(name);
    return activity ? activity->url() : QUrl();
}

QUrl ClosedNotchModel::viewUrl(const QString& name) const
{
    return FeatureRegistry::shared().viewUrl(name);
}

closedcontent::SneakRow ClosedNotchModel::sneakRow() const
{
    // The greeting stands alone, so a peek that is active at the same time is held back here; the
    // free function does not check for it.
    if (greeting())
        return closedcontent::SneakRow::none;
    return closedcontent::sneakRow(m_inputs);
}

QString ClosedNotchModel::topRowName() const
{
    // The greeting is not a TopRow value, and topRow still returns a row while it runs, so the
    // name is replaced here.
    if (greeting())
        return QStringLiteral("greeting");
    return closedcontent::caseName(topRow());
}

double ClosedNotchModel::messageWidth() const
{
    return closedcontent::messageActivitySize(m_inputs.notch.W, m_inputs.notch.H).width;
}

double ClosedNotchModel::activityBlockWidth() const
{
    return closedcontent::activityBlockWidth(m_inputs.notch.W);
}

double ClosedNotchModel::activityHeight() const
{
    return closedcontent::activityHeight(m_inputs.notch.H);
}

double ClosedNotchModel::quibStripWidth() const
{
    return closedcontent::quibPeekStripSize(m_inputs.notch.W, m_inputs.notch.H).width;
}

double ClosedNotchModel::plainStripWidth() const
{
    return closedcontent::plainStripSize(m_inputs.notch.W, m_inputs.notch.H).width;
}

double ClosedNotchModel::batteryBlockWidth() const
{
    return closedcontent::batteryBlockWidth(m_inputs.notch.W);
}

double ClosedNotchModel::headerHeight() const
{
    return closedcontent::headerHeight(m_inputs.notch.H);
}

double ClosedNotchModel::headerOpacity() const
{
    return closedcontent::headerOpacity(m_gestureProgress);
}

QString ClosedNotchModel::sneakType() const
{
    return caseName(m_inputs.sneakType);
}

QObject* ClosedNotchModel::batteryObject() const
{
    return &BatteryStatusViewModel::shared();
}

void ClosedNotchModel::sendEventBack(double level)
{
    // The peek's type is read from the coordinator at this moment, not from the last snapshot, so
    // the level goes to the kind current at the call.
    closedcontent::sendEventBack(VessaViewCoordinator::shared().sneakPeek().type, level, VolumeManager::shared(),
                                 BrightnessManager::shared());
}

void ClosedNotchModel::finishHelloAnimation()
{
    // Waiting for the next turn lets the calling view handler return before the view model changes
    // state. If no view model is set, or it is destroyed by then, nothing happens.
    QPointer<VessaViewModel> vm(m_vm);
    Scheduler::shared().soon([vm] {
        if (vm)
            vm->finishHelloAnimation();
    });
}

} // namespace tindral
