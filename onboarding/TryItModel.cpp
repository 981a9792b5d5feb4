/*
 * Derives the try-it page's phase and texts from three pieces of state: whether a notch opened,
 * whether the shelf grew past its starting count, and the hover setting. Notifications, shelf
 * changes and the setting write that state, and changed() is emitted only when it really changes.
 * The getters compute their answers anew from phase() and the hover flag, so nothing else has to
 * be kept in step.
 */
#include "TryItModel.h"

#include "onboarding/OnboardingServices.h"
#include "shell/ShellSettings.h"
#include "platform/BenchTrace.h"

namespace tindral {

TryItModel::TryItModel(QObject* parent) : QObject(parent)
{
    OnboardingServices& services = OnboardingServices::shared();
    // Read before the shelf is observed, so that shelfCountChanged() has its starting point: with
    // 3 items already there, only a 4th completes the step.
    m_baseline = services.shelfCount();
    observe<bool>(keys::openDuvivOnHover, this, [this](bool, bool on) { setOpenOnHover(on); });
    m_openObserver = NotificationCenter::shared().addObserver(QStringLiteral("DuvivDidOpen"), this,
                                                              [this](const Notification&) {
                                                                  trace::mark("tryit-duviv-opened");
                                                                  // Later openings stop here, so changed() is emitted
                                                                  // for the first one alone.
                                                                  if (m_opened)
                                                                      return;
                                                                  m_opened = true;
                                                                  emit changed();
                                                              });
    services.observeShelf(this, [this] { shelfCountChanged(OnboardingServices::shared().shelfCount()); });
}

TryItModel::~TryItModel()
{
    NotificationCenter::shared().removeObserver(m_openObserver);
}

void TryItModel::shelfCountChanged(int count)
{
    // With a baseline of 3, counts of 2 and 3 are ignored and 4 passes; taking the item off again
    // does not undo the step.
    if (count <= m_baseline || m_dropped)
        return;
    // Set together because phase() tests m_opened first: a drop without an open notification would
    // otherwise stay at the pointer phase.
    m_opened = true;
    m_dropped = true;
    trace::mark("tryit-dropped");
    emit changed();
}

TryItModel::Phase TryItModel::phase() const
{
    if (!m_opened)
        return Phase::pointer;
    return m_dropped ? Phase::done : Phase::drop;
}

QString TryItModel::phaseName() const
{
    switch (phase()) {
    case Phase::pointer: return QStringLiteral("pointer");
    case Phase::drop: return QStringLiteral("drop");
    case Phase::done: return QStringLiteral("done");
    }
    return {};
}

// Both the QML property and the settings observer write through here; an equal value returns
// before changed().
void TryItModel::setOpenOnHover(bool on)
{
    if (m_openOnHover == on)
        return;
    m_openOnHover = on;
    emit changed();
}

QString TryItModel::title() const
{
    return phase() == Phase::done ? QStringLiteral("That's the notch") : QStringLiteral("Try it now");
}

QString TryItModel::subtitle() const
{
    return phase() == Phase::done ? QStringLiteral("Open it whenever you need it. It tucks away again on its own.")
                                  : QStringLiteral("Give the real notch a go at the top of your screen.");
}

QString TryItModel::buttonTitle() const
{
    return phase() == Phase::done ? QStringLiteral("Continue") : QStringLiteral("Skip");
}

QString TryItModel::step1Detail() const
{
    return m_openOnHover ? QStringLiteral("Move your pointer up to the notch.")
                         : QStringLiteral("Click the notch at the top of your screen.");
}

// Depends on no state, which is what lets the header declare the property CONSTANT.
QString TryItModel::step2Detail() const
{
    return QStringLiteral("Drag any file from your file manager onto the notch. It waits on your Shelf until you need it.");
}

QString TryItModel::hereLabel() const
{
    return m_openOnHover ? QStringLiteral("Hover here") : QStringLiteral("Click here");
}

QString TryItModel::diagramLabel() const
{
    switch (phase()) {
    case Phase::pointer:
        return m_openOnHover ? QStringLiteral("Move the pointer up to the notch to open it.")
                             : QStringLiteral("Click the notch to open it.");
    case Phase::drop: return QStringLiteral("Drag a file onto the open notch's Shelf.");
    case Phase::done: return QStringLiteral("Your file is saved on the Shelf.");
    }
    return {};
}

} // namespace tindral
