/*
 * Runs one value, `shown`, between 0 and 1 on a spring and writes it into the scale and opacity of
 * two items. setOpen picks the start and the target and starts the animation; each tick comes back
 * through setShown, which has apply write the items before the change signals go out. Until
 * componentComplete has run, setOpen puts `shown` straight at its end value, so a panel created
 * open does not animate in.
 */
#include "DuvivEntrance.h"

#include "platform/Spring.h"

#include <cmath>

namespace tindral {

namespace {

const SpringParameters kSpring{0.35, 1.0};

} // namespace

// From where `shown` stood to its target over the spring's settling time.
class EntranceAnimation : public QAbstractAnimation {
public:
    EntranceAnimation(DuvivEntrance* entrance)
        : QAbstractAnimation(entrance), m_entrance(entrance), m_easing(DuvivEntrance::easing()),
          m_duration(DuvivEntrance::durationMs())
    {
    }
    int duration() const override { return m_duration; }

protected:
    void updateCurrentTime(int ms) override
    {
        // A duration of 0 counts as finished, which avoids a division by zero. Going from 0.4 to
        // 1, a p of 0.5 gives 0.7.
        const double p = m_duration > 0 ? m_easing.valueForProgress(std::min(1.0, double(ms) / m_duration)) : 1.0;
        m_entrance->setShown(m_entrance->m_from + (m_entrance->m_to - m_entrance->m_from) * p);
    }

private:
    DuvivEntrance* m_entrance;
    QEasingCurve m_easing;
    int m_duration;
};

DuvivEntrance::DuvivEntrance(QObject* parent)
    : QObject(parent), m_animation(new EntranceAnimation(this))
{
}

int DuvivEntrance::durationMs()
{
    return int(std::lround(kSpring.settlingDuration() * 1000));
}

QEasingCurve DuvivEntrance::easing()
{
    return kSpring.easingCurve();
}

bool DuvivEntrance::isMoving() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void DuvivEntrance::setOpen(bool open)
{
    if (open == m_open)
        return;
    // Both derive from m_open and m_shown, so they are read before either changes and compared
    // afterwards.
    const bool wasOnScreen = onScreen(), wasEntering = entering();
    m_open = open;
    if (!m_complete) {
        m_shown = open ? 1 : 0;   // the starting value, not moved to
    } else {
        // start() does nothing on a running animation, so a reversal half-way has to stop it first
        // to run the full duration from the current `shown`.
        m_animation->stop();
        m_from = m_shown;
        m_to = open ? 1 : 0;
    }
    emit openChanged();
    if (wasOnScreen != onScreen())
        emit onScreenChanged();
    if (wasEntering != entering())
        emit enteringChanged();
    if (m_complete)
        m_animation->start();
    else
        apply();
}

void DuvivEntrance::setShown(double shown)
{
    if (shown == m_shown)
        return;
    const bool wasOnScreen = onScreen(), wasEntering = entering();
    m_shown = shown;
    apply();
    emit shownChanged();
    if (wasOnScreen != onScreen())
        emit onScreenChanged();
    if (wasEntering != entering())
        emit enteringChanged();
}

void DuvivEntrance::setCoverFades(bool fades)
{
    if (fades == m_coverFades)
        return;
    m_coverFades = fades;
    apply();
    emit coverFadesChanged();
}

void DuvivEntrance::setPicture(QQuickItem* picture)
{
    if (picture == m_picture)
        return;
    m_picture = picture;
    apply();
    emit pictureChanged();
}

void DuvivEntrance::setCover(QQuickItem* cover)
{
    if (cover == m_cover)
        return;
    m_cover = cover;
    apply();
    emit coverChanged();
}

void DuvivEntrance::componentComplete()
{
    m_complete = true;
    apply();
}

void DuvivEntrance::apply()
{
    if (m_picture) {
        // Half-way the scale is 0.9. Once open and at 0.99 it goes from 0.998 to exactly 1, so a
        // page at rest is drawn unscaled.
        m_picture->setScale(entering() ? 0.8 + 0.2 * m_shown : 1);
        m_picture->setOpacity(m_coverFades ? 1 : m_shown);
    }
    if (m_cover)
        m_cover->setOpacity(1 - m_shown);
}

} // namespace tindral
