// The coordinator's sneak peek and expanding item: their gates, member-by-member
// assignment and self-timing.

#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"
#include "shell/ShellServices.h"

#include <QPointer>

namespace tindral {

namespace {

// Only showing is held back. A hide request (status false) passes even in focus mode, so a notice
// already on screen can still go away.
bool droppedByFocus(bool status, SneakContentType type)
{
    return status && isMutedByFocus(type) && ShellServices::shared().focusModeEnabled();
}

} // namespace

void VessaViewCoordinator::setSneakPeekDuration(double seconds)
{
    if (seconds == m_sneakPeekDuration)
        return;
    m_sneakPeekDuration = seconds;
    emit sneakPeekDurationChanged();
}

void VessaViewCoordinator::assignSneakPeek(const SneakPeek& peek)
{
    // Compared before the assignment overwrites the old value, so listeners hear only of real
    // changes.
    const bool changed = !(peek == m_sneakPeek);
    m_sneakPeek = peek;
    if (changed)
        emit sneakPeekChanged();
    // Runs even when nothing changed, so showing the same peek again restarts its full time.
    if (m_sneakPeek.show)
        scheduleSneakPeekDismissal(m_sneakPeekDuration);
    else
        m_sneakPeekTask.cancel();
}

void VessaViewCoordinator::setSneakPeek(bool show, SneakContentType type, double value, const QString& icon)
{
    // Each member is assigned on its own, show first, and the state is copied afresh each time
    // because a listener may have altered it in between. Listeners can get up to four signals and
    // see show already true with the previous type.
    SneakPeek p = m_sneakPeek;
    p.show = show;
    assignSneakPeek(p);
    p = m_sneakPeek;
    p.type = type;
    assignSneakPeek(p);
    p = m_sneakPeek;
    p.value = value;
    assignSneakPeek(p);
    p = m_sneakPeek;
    p.icon = icon;
    assignSneakPeek(p);
}

void VessaViewCoordinator::toggleSneakPeek(bool status, SneakContentType type, double duration, double value,
                                           const QString& icon)
{
    // Must precede the queued assignment, since assignSneakPeek reads the duration when it starts
    // the timer.
    setSneakPeekDuration(duration);
    if (droppedByFocus(status, type))
        return;
    if (isLevelKind(type) && !read(keys::hudReplacement))
        return;
    // The queued call may outlive the coordinator; the QPointer turns null then and the call does
    // nothing.
    QPointer<VessaViewCoordinator> self(this);
    Scheduler::shared().soon([self, status, type, value, icon] {
        if (self)
            self->setSneakPeek(status, type, value, icon);
    });
}

void VessaViewCoordinator::scheduleSneakPeekDismissal(double seconds)
{
    // One task slot serves all peeks, so the older timer must go or it would hide the newer peek
    // early.
    m_sneakPeekTask.cancel();
    m_sneakPeekTask = Scheduler::shared().after(seconds, this, [this] {
        toggleSneakPeek(false, SneakContentType::music);
        // Comes after toggleSneakPeek, which writes the duration too, so 1.5 seconds is what
        // remains for later peeks.
        setSneakPeekDuration(1.5);
    });
}

void VessaViewCoordinator::assignExpandingView(const ExpandedItem& item)
{
    const bool changed = !(item == m_expandingView);
    m_expandingView = item;
    if (changed)
        emit expandingViewChanged();
    if (!m_expandingView.show) {
        m_expandingViewTask.cancel();
        return;
    }
    m_expandingViewTask.cancel();
    // The type is captured for the hide call, and it also sets the time. Going from a hidden
    // battery item to a shown download, the show step starts a 3.0 second timer for battery, then
    // the type step replaces it with a 2.0 second one for download.
    const SneakContentType type = m_expandingView.type;
    m_expandingViewTask = Scheduler::shared().after(expandedItemDuration(type), this, [this, type] {
        QPointer<VessaViewCoordinator> self(this);
        // Hiding goes through the queue like toggleExpandingView, but skips its focus check, which
        // wouldn't stop a hide anyway.
        Scheduler::shared().soon([self, type] {
            if (self)
                self->setExpandingViewMembers(false, type, 0, BrowserType::chromium);
        });
    });
}

void VessaViewCoordinator::toggleExpandingView(bool status, SneakContentType type, double value, BrowserType browser)
{
    if (droppedByFocus(status, type))
        return;
    QPointer<VessaViewCoordinator> self(this);
    Scheduler::shared().soon([self, status, type, value, browser] {
        if (self)
            self->setExpandingViewMembers(status, type, value, browser);
    });
}

void VessaViewCoordinator::setExpandingViewMembers(bool show, SneakContentType type, double value,
                                                   BrowserType browser)
{
    // The same stepwise assignment as setSneakPeek; each step that leaves show true restarts the
    // timer, so the time counts from the last one.
    ExpandedItem e = m_expandingView;
    e.show = show;
    assignExpandingView(e);
    e = m_expandingView;
    e.type = type;
    assignExpandingView(e);
    e = m_expandingView;
    e.value = value;
    assignExpandingView(e);
    e = m_expandingView;
    e.browser = browser;
    assignExpandingView(e);
}

} // namespace tindral
