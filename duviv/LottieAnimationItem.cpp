/*
 * Plays a vector animation inside a Qt Quick item. setUrl starts a load, whose answer goes through
 * apply, which swaps in the composition and its player and resets the playback state.
 * updateTicking joins or leaves the shared beat whenever something shouldTick depends on changes;
 * each tick turns elapsed time into a fractional position, and paint renders the whole frame below
 * it into a cached image.
 */
#include "LottieAnimationItem.h"

#include <QPainter>
#include <QQuickWindow>
#include <cmath>
#include <rlottie.h>

namespace tindral {

LottieAnimationItem::LottieAnimationItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::visibleChanged, this, &LottieAnimationItem::updateTicking);
    connect(this, &QQuickItem::windowChanged, this, &LottieAnimationItem::watchWindow);
    // An item made with a parent already has its window.
    watchWindow(window());
}

LottieAnimationItem::~LottieAnimationItem()
{
    m_ticker.cancel();
}

int LottieAnimationItem::frameCount() const
{
    return m_composition ? m_composition->frameCount() : 0;
}

double LottieAnimationItem::frameRate() const
{
    return m_composition ? m_composition->frameRate() : 0;
}

QSize LottieAnimationItem::animationSize() const
{
    return m_composition ? m_composition->size() : QSize();
}

void LottieAnimationItem::setUrl(const QUrl& url)
{
    if (url == m_url)
        return;
    // Stored before the load starts, because the callback compares its own address with this one.
    m_url = url;
    emit urlChanged();
    if (url.isEmpty()) {
        setStatus(Null);
        apply(nullptr);
        return;
    }
    setStatus(Loading);
    AnimationLoader::shared().load(url, this, [this, url](LottieCompositionPtr composition) {
        // Only the answer for the address asked last counts.
        if (url != m_url)
            return;
        setStatus(composition ? Ready : Error);
        apply(std::move(composition));
    });
}

void LottieAnimationItem::setSpeed(double speed)
{
    // A NaN or infinite speed would spoil the position for good, since each tick builds on the
    // last one.
    if (!std::isfinite(speed) || speed == m_speed)
        return;
    m_speed = speed;
    emit speedChanged();
    updateTicking();
}

void LottieAnimationItem::setLoops(bool loops)
{
    if (loops == m_loops)
        return;
    m_loops = loops;
    // Turning loops on lets an animation that had stopped at its end run again.
    if (loops)
        m_finished = false;
    emit loopsChanged();
    updateTicking();
}

void LottieAnimationItem::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void LottieAnimationItem::apply(LottieCompositionPtr composition)
{
    m_composition = std::move(composition);
    m_player = m_composition ? m_composition->makePlayer() : nullptr;
    // Backward playback starts at the last frame: 59 for a composition of 60.
    m_position = m_speed < 0 && m_composition ? m_composition->frameCount() - 1 : 0;
    m_finished = false;
    m_frame = QImage();
    // No real frame is -1, so the next paint has to render.
    m_frameNumber = -1;
    // Needed when the ticker is already running: updateTicking then returns early, and the first
    // tick would count time from the previous animation.
    m_lastTick = Scheduler::shared().continuousNow();
    emit animationChanged();
    emit positionChanged();
    updateTicking();
    update();
}

bool LottieAnimationItem::shouldTick() const
{
    const QQuickWindow* w = window();
    return m_player && frameCount() > 1 && m_speed != 0 && !m_finished && isVisible() && w && w->isVisible();
}

void LottieAnimationItem::updateTicking()
{
    const bool wanted = shouldTick();
    if (wanted == m_ticker.isActive())
        return;
    if (wanted) {
        // Time spent hidden does not count: the animation goes on from where it stopped.
        m_lastTick = Scheduler::shared().continuousNow();
        // The cap limits how often ticks come, not the playback speed: a 60 fps animation at speed
        // 1 moves about two frames per tick.
        m_ticker = AnimationBeat::shared().join(std::min(frameRate(), kMaxFrameRate), this, [this] { tick(); });
    } else {
        m_ticker.cancel();
        m_ticker = {};
    }
    emit playingChanged();
}

void LottieAnimationItem::tick()
{
    const double now = Scheduler::shared().continuousNow();
    const double elapsed = std::max(0.0, now - m_lastTick);
    m_lastTick = now;
    const double frames = frameCount();
    double next = m_position + elapsed * frameRate() * m_speed;
    if (m_loops) {
        // With 60 frames, 61 wraps to 1. fmod keeps the sign, so a backward step to -2 stays -2
        // and needs the added 60 to become 58.
        next = std::fmod(next, frames);
        if (next < 0)
            next += frames;
    } else if (next >= frames - 1 || next <= 0) {
        // Without loops the position rests exactly on an end frame: 61 of 60 frames becomes 59.
        next = std::clamp(next, 0.0, frames - 1);
        m_finished = true;
    }
    m_position = next;
    emit positionChanged();
    // Slow playback can tick several times within one whole frame; those ticks move the position
    // but ask for no repaint.
    if (int(m_position) != m_frameNumber)
        update();
    if (m_finished)
        updateTicking();
}

void LottieAnimationItem::watchWindow(QQuickWindow* window)
{
    // The window the item has left must no longer drive its ticking.
    QObject::disconnect(m_windowVisible);
    if (window)
        m_windowVisible = connect(window, &QWindow::visibleChanged, this, &LottieAnimationItem::updateTicking);
    updateTicking();
}

void LottieAnimationItem::paint(QPainter* painter)
{
    if (!m_player)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rendered in device pixels and rounded up: a 101 by 50 item at ratio 1.5 needs 152 by 75.
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (pixels.isEmpty())
        return;
    const int frame = std::clamp(int(m_position), 0, std::max(0, frameCount() - 1));
    // Repaints with the same size and frame reuse the cached image.
    if (m_frame.size() != pixels || frame != m_frameNumber) {
        if (m_frame.size() != pixels)
            m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // The buffer is reused between frames and starts uninitialized, so old pixels would show
        // through transparent areas.
        m_frame.fill(Qt::transparent);
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(m_frame.bits()), size_t(pixels.width()),
                                 size_t(pixels.height()), size_t(m_frame.bytesPerLine()));
        m_player->renderSync(size_t(frame), surface);
        m_frame.setDevicePixelRatio(dpr);
        m_frameNumber = frame;
    }
    painter->drawImage(QRectF(0, 0, width(), height()), m_frame);
}

} // namespace tindral
