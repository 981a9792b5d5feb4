#include "FrameAnimationDriver.h"

#include "platform/GraphicsBackend.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <private/qabstractanimation_p.h>
#include <private/qabstractanimationjob_p.h>
#include <cmath>

namespace tindral {

FrameAnimationDriver::FrameAnimationDriver(QObject* parent) : QAnimationDriver(parent)
{
    // Frames begin with an update request to their window, whichever window it is.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

FrameAnimationDriver::~FrameAnimationDriver()
{
    m_firstStep.cancel();
    m_beat.cancel();
}

qint64 FrameAnimationDriver::elapsed() const
{
    if (!isRunning())
        return 0;
    const double seconds = Scheduler::shared().continuousNow() - m_startedAt + 1.0 / frameRate;
    return qint64(std::llround(seconds * 1000));
}

void FrameAnimationDriver::start()
{
    if (isRunning())
        return;
    m_startedAt = Scheduler::shared().continuousNow();
    QAnimationDriver::start();
    // Not from inside start(): Qt starts the driver while it moves animations into its
    // running lists, and a step belongs after that.
    m_firstStep = Scheduler::shared().soon([this] { firstStep(); });
    m_beat = AnimationBeat::shared().join(frameRate, this, [this] { advance(); });
}

void FrameAnimationDriver::firstStep()
{
    m_firstStep.cancel();
    if (isRunning())
        advance();
}

bool FrameAnimationDriver::eventFilter(QObject* watched, QEvent* event)
{
    // (Animations that start while others run take their first step on the beat.)
    if (event->type() != QEvent::UpdateRequest || (isRunning() && !m_firstStep.isActive())
        || !qobject_cast<QQuickWindow*>(watched))
        return false;
    QUnifiedTimer* unified = QUnifiedTimer::instance(false);
    if (!unified || !unified->canUninstallAnimationDriver(this))
        return false;   // (not the driver in use)
    // The queued calls that move the views' started animations into the running lists, and the
    // one that starts the driver for them, in the order Qt makes them. (Animations of objects
    // outside the views move in at their own turn; the outline's spring takes its first step
    // as the frame lays out.)
    if (QQmlAnimationTimer* views = QQmlAnimationTimer::instance(false); views && views->hasStartAnimationPending())
        QCoreApplication::sendPostedEvents(views, QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(unified, QEvent::MetaCall);
    if (m_firstStep.isActive())
        firstStep();
    return false;
}

void FrameAnimationDriver::stop()
{
    m_firstStep.cancel();
    m_beat.cancel();
    QAnimationDriver::stop();
}

bool FrameAnimationDriver::wanted()
{
    // A threaded render loop installs a driver of its own, paced by its frames.
    return softwareRendererWanted() && qgetenv("QSG_RENDER_LOOP") != "threaded";
}

} // namespace tindral
