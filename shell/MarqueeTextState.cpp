/*
 * Decides whether a label's text overflows its frame and, if so, moves its row through repeated
 * pauses and passes. A new text, a measurement or a width change that flips the overflow leads to
 * restart(), which stops the scroll and schedules one decision. From there setScrolling() calls
 * startCycle() for the pause, startPass() joins the animation beat, and stepPass() moves the row
 * until the pass ends and the cycle begins again.
 */
#include "MarqueeTextState.h"

#include <QHash>
#include <cmath>

namespace tindral {

double textStylePointSize(const QString& textStyle)
{
    static const QHash<QString, double> sizes = {
        {QStringLiteral("largeTitle"), 26}, {QStringLiteral("title1"), 22},
        {QStringLiteral("title"), 22},      {QStringLiteral("title2"), 17},
        {QStringLiteral("title3"), 15},     {QStringLiteral("headline"), 13},
        {QStringLiteral("subheadline"), 11}, {QStringLiteral("body"), 13},
        {QStringLiteral("callout"), 12},    {QStringLiteral("footnote"), 10},
        {QStringLiteral("caption1"), 10},   {QStringLiteral("caption"), 10},
        {QStringLiteral("caption2"), 10},
    };
    return sizes.value(textStyle, 13);
}

MarqueeTextState::MarqueeTextState(QObject* parent) : QObject(parent) {}

void MarqueeTextState::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    // A new text is a new row: it starts unscrolled whatever its width turns out to be.
    restart();
}

void MarqueeTextState::setFrameWidth(double width)
{
    if (width == m_frameWidth)
        return;
    const bool overflowed = overflows();
    m_frameWidth = width;
    emit frameWidthChanged();
    // While the overflow stays the same a running pass goes on undisturbed, as neither its offset
    // nor its duration depends on the frame width.
    if (overflowed != overflows()) {
        emit overflowsChanged();
        restart();
    }
}

void MarqueeTextState::setMinDuration(double seconds)
{
    if (seconds == m_minDuration)
        return;
    // Read when a pause starts, so a pause already running keeps its old length.
    m_minDuration = seconds;
    emit minDurationChanged();
}

void MarqueeTextState::setTextStyle(const QString& style)
{
    if (style == m_textStyle)
        return;
    m_textStyle = style;
    emit textStyleChanged();
}

void MarqueeTextState::measure(double rowWidth)
{
    const bool overflowed = overflows();
    // Two copies of 100 points with the gap of 20 make a row of 220, hence a width of 110.
    const QSizeF size(rowWidth * 0.5, textStylePointSize(m_textStyle));
    if (size != m_textSize) {
        m_textSize = size;
        emit textSizeChanged();
    }
    if (overflowed != overflows())
        emit overflowsChanged();
    restart();
}

void MarqueeTextState::restart()
{
    setScrolling(false, 0);
    m_decision.cancel();
    m_decision = Scheduler::shared().after(kDecisionDelay, this, [this] {
        // For that width of 110 the offset is -(110 + 10) = -120: one copy plus the gap.
        if (overflows())
            setScrolling(true, -(m_textSize.width() + kGap / 2));
    });
}

void MarqueeTextState::setScrolling(bool on, double offset)
{
    if (on == m_animate && offset == m_offset)
        return;
    m_animate = on;
    m_offset = offset;
    emit animateChanged();
    startCycle();
}

void MarqueeTextState::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
    // Serves both ways: when hidden it only stops and resets, when shown it begins a new pause.
    startCycle();
}

void MarqueeTextState::startCycle()
{
    stopCycle();
    setScrollX(0);
    if (!m_animate || !m_shown)
        return;
    m_pause = Scheduler::shared().after(m_minDuration, this, [this] { startPass(); });
}

void MarqueeTextState::stopCycle()
{
    m_pause.cancel();
    m_pause = {};
    m_frames.cancel();
    m_frames = {};
}

void MarqueeTextState::startPass()
{
    m_passStart = Scheduler::shared().continuousNow();
    m_frames = AnimationBeat::shared().join(kFrameRate, this, [this] { stepPass(); });
}

void MarqueeTextState::stepPass()
{
    const double duration = passDuration();
    const double elapsed = Scheduler::shared().continuousNow() - m_passStart;
    // The zero check also guards the division below.
    if (duration <= 0 || elapsed >= duration) {
        // The second copy now stands where the first began: back to 0 and pause again.
        startCycle();
        return;
    }
    // The position follows elapsed time, not counted frames, so a late frame does not slow the
    // scroll: at offset -120 and 3.67 s per pass, 1 s gives -33.
    setScrollX(std::round(m_offset * elapsed / duration));
}

void MarqueeTextState::setScrollX(double x)
{
    if (x == m_scrollX)
        return;
    m_scrollX = x;
    if (m_row)
        m_row->setX(m_scrollX);
    emit scrollXChanged();
}

void MarqueeTextState::setRow(QQuickItem* row)
{
    if (row == m_row)
        return;
    m_row = row;
    // A row handed over in mid-pass takes its place now, not at the next step.
    if (m_row)
        m_row->setX(m_scrollX);
    emit rowChanged();
}

} // namespace tindral
