#include "DuvivShadowItem.h"

#include "duviv/DuvivShape.h"
#include "platform/ImageBlur.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tindral {

DuvivShadowItem::DuvivShadowItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DuvivShadowItem::setTopCornerRadius(double r)
{
    if (m_top == r)
        return;
    m_top = r;
    invalidate();
}

void DuvivShadowItem::setBottomCornerRadius(double r)
{
    if (m_bottom == r)
        return;
    m_bottom = r;
    invalidate();
}

void DuvivShadowItem::setBlurRadius(double r)
{
    if (m_blur == r)
        return;
    m_blur = r;
    invalidate();
}

void DuvivShadowItem::setStrokeWidth(double w)
{
    if (m_stroke == w)
        return;
    m_stroke = w;
    invalidate();
}

void DuvivShadowItem::setColor(const QColor& c)
{
    if (m_color == c)
        return;
    m_color = c;
    emit colorChanged();
    update();
}

double DuvivShadowItem::margin() const
{
    return std::ceil(std::max(0.0, m_blur) * 1.5);
}

void DuvivShadowItem::invalidate()
{
    m_cache = QImage();
    emit shapeChanged();
    update();
}

void DuvivShadowItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_cache = QImage();
        update();
    }
}

QImage DuvivShadowItem::renderMask() const
{
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double m = margin();
    const QRectF rect(m, m, width() - 2 * m, height() - 2 * m);
    if (rect.width() > 0 && rect.height() > 0) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QPainterPath path = duvivShapePath(rect, m_top, m_bottom);
        if (m_stroke > 0) {
            QPen pen(Qt::white, m_stroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            p.strokePath(path, pen);
        } else {
            p.fillPath(path, Qt::white);
        }
    }
    blurAlpha(image, m_blur / 2.0);
    return image;
}

void DuvivShadowItem::paint(QPainter* painter)
{
    if (m_color.alpha() == 0)
        return;
    if (m_cache.isNull())
        m_cache = renderMask();
    if (m_cache.isNull())
        return;
    // Tint the white mask with the colour.
    QImage tinted = m_cache;
    {
        QPainter p(&tinted);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), QColor(m_color.red(), m_color.green(), m_color.blue()));
    }
    painter->setOpacity(m_color.alphaF());
    painter->drawImage(QPointF(0, 0), tinted);
}

} // namespace tindral
