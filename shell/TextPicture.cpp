/*
 * Prepares one line of text when the text or font changes and replays that layout each time the
 * item is painted.
 */
#include "TextPicture.h"

#include "LabelText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tindral {

TextPicture::TextPicture(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    relayout();
}

void TextPicture::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    relayout();
    emit textChanged();
}

void TextPicture::setFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    relayout();
    emit fontChanged();
}

void TextPicture::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    // The pen in paint() applies the colour, so a new colour needs a repaint but no layout.
    m_color = color;
    update();
    emit colorChanged();
}

void TextPicture::relayout()
{
    QString line = labelText(m_text);
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_static.setText(line);
    m_static.setTextFormat(Qt::PlainText);
    m_static.setPerformanceHint(QStaticText::AggressiveCaching);
    // Prepared with the font paint() sets; drawing with another font would make Qt lay the text
    // out again.
    m_static.prepare(QTransform(), m_font);
    const QFontMetricsF metrics(m_font);
    m_ascent = metrics.ascent();
    setImplicitSize(std::ceil(m_static.size().width()), std::ceil(metrics.height()));
    ++m_layouts;
    update();
    emit laidOut();
}

void TextPicture::paint(QPainter* painter)
{
    painter->setFont(m_font);
    painter->setPen(m_color);
    painter->drawStaticText(QPointF(0, 0), m_static);
    ++m_paints;
    emit painted();
}

} // namespace tindral
