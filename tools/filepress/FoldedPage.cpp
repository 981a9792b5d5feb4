/*
 * Draws a page shape in one settable colour; setting a different colour schedules the repaint that
 * shows it.
 */
#include "FoldedPage.h"

#include "tools/filepress/FilesPageText.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace tindral {

FoldedPage::FoldedPage(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void FoldedPage::setColor(const QColor& c)
{
    if (m_color == c)
        return;
    m_color = c;
    emit colorChanged();
    update();
}

void FoldedPage::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel in on each side keeps the 1-wide stroke, centred on its path, within the item:
    // at width 20 the rectangle spans 0.5 to 19.5.
    const QPainterPath page = filestext::foldedPage(QRectF(0.5, 0.5, width() - 1, height() - 1));
    QColor fill = m_color;
    // Replaces any alpha the colour already had rather than multiplying it.
    fill.setAlphaF(0.12);
    painter->fillPath(page, fill);
    QColor line = m_color;
    line.setAlphaF(0.55);
    QPen pen(line, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter->strokePath(page, pen);
}

} // namespace tindral
