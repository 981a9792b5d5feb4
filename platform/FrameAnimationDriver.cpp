#include "FrameAnimationDriver.h"

#include "platform/GraphicsBackend.h"

#include <cmath>

namespace tindral {

FrameAnimationDriver::FrameAnimationDriver(QObject* parent) : QAnimationDriver(parent) {}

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
    m_firstStep = Scheduler::shared().soon([this] { advance(); });
    m_beat = AnimationBeat::shared().join(frameRate, this, [this] { advance(); });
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
