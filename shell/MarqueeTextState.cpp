#include "MarqueeTextState.h"

#include <QHash>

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
    if (overflowed != overflows()) {
        emit overflowsChanged();
        restart();
    }
}

void MarqueeTextState::setMinDuration(double seconds)
{
    if (seconds == m_minDuration)
        return;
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
}

} // namespace tindral
