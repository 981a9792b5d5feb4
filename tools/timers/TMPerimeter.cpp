/*
 * Draws a timer's ring and its glow around a rounded card. The stroke turns the outline into
 * points with running lengths, cuts them at the progress fraction and paints the piece as a
 * polyline; after a change of shape the points are rebuilt at the next paint that needs them. The
 * glow paints the full outline into an image, blurs it and tints a copy, keeping both images
 * between paints. Setters drop the cached results their value affects, then ask for a repaint.
 */
#include "TMPerimeter.h"

#include "platform/ImageBlur.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace tindral {

QPainterPath TMPerimeter::path(const QRectF& rect) const
{
    // The stroke and the glow pass a radius already reduced by half the line width, which can fall
    // below 0; the floor then gives square corners. A 100 × 40 rect with radius 30 gets 20.
    const double r = std::max(0.0, std::min({cornerRadius, rect.width() / 2, rect.height() / 2}));
    const double d = 2 * r;
    QPainterPath p;
    // Qt's angles grow counter-clockwise on screen: each corner is a sweep of −90°.
    p.moveTo(rect.center().x(), rect.top());
    p.lineTo(rect.right() - r, rect.top());
    p.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90, -90);
    p.lineTo(rect.right(), rect.bottom() - r);
    p.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 0, -90);
    p.lineTo(rect.left() + r, rect.bottom());
    p.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 270, -90);
    p.lineTo(rect.left(), rect.top() + r);
    p.arcTo(QRectF(rect.left(), rect.top(), d, d), 180, -90);
    p.closeSubpath();
    return p;
}

TMOutlineSamples::TMOutlineSamples(const QPainterPath& path)
{
    for (const QPolygonF& part : path.toSubpathPolygons()) {
        for (const QPointF& pt : part) {
            // Equal neighbours would add segments of no length. The closing point equals the first
            // one, not its neighbour, so it stays and the total covers the whole loop.
            if (!m_points.isEmpty() && m_points.last() == pt)
                continue;
            const double before = m_lengths.isEmpty() ? 0 : m_lengths.last();
            const double step = m_points.isEmpty() ? 0 : QLineF(m_points.last(), pt).length();
            m_points.append(pt);
            m_lengths.append(before + step);
        }
    }
}

QPointF TMOutlineSamples::pointAt(double fraction) const
{
    if (m_points.isEmpty())
        return {};
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    const double at = f * length();
    // With running lengths 0, 10 and 40, fraction 0.5 looks for 20 and finds index 2; t is then
    // 10/30, a third of the way from the second point to the third.
    const auto it = std::lower_bound(m_lengths.cbegin(), m_lengths.cend(), at);
    const qsizetype i = it - m_lengths.cbegin();
    if (i <= 0)
        return m_points.first();
    if (i >= m_points.size())
        return m_points.last();
    const double span = m_lengths[i] - m_lengths[i - 1];
    const double t = span > 0 ? (at - m_lengths[i - 1]) / span : 0;
    return m_points[i - 1] + (m_points[i] - m_points[i - 1]) * t;
}

QPolygonF TMOutlineSamples::trimmed(double fraction) const
{
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    if (m_points.isEmpty() || f <= 0)
        return {};
    if (f >= 1)
        return m_points;
    const double at = f * length();
    QPolygonF out;
    qsizetype i = 0;
    // The strict comparison leaves out a point lying exactly at the cut, which pointAt() then adds
    // once.
    while (i < m_points.size() && m_lengths[i] < at)
        out.append(m_points[i++]);
    out.append(pointAt(f));
    return out;
}

// ---- the stroke

TMPerimeterStroke::TMPerimeterStroke(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TMPerimeterStroke::setCornerRadius(double r)
{
    if (m_radius == r)
        return;
    m_radius = r;
    invalidate();
}

void TMPerimeterStroke::setLineWidth(double w)
{
    if (m_width == w)
        return;
    m_width = w;
    invalidate();
}

void TMPerimeterStroke::setFraction(double f)
{
    if (m_fraction == f)
        return;
    // The samples cover the whole outline, so a moving fraction needs no new ones.
    m_fraction = f;
    emit fractionChanged();
    update();
}

void TMPerimeterStroke::setRoundCaps(bool on)
{
    if (m_roundCaps == on)
        return;
    m_roundCaps = on;
    emit shapeChanged();
    update();
}

void TMPerimeterStroke::setColor(const QColor& c)
{
    if (m_color == c)
        return;
    m_color = c;
    emit colorChanged();
    update();
}

void TMPerimeterStroke::invalidate()
{
    m_samplesValid = false;
    emit shapeChanged();
    update();
}

void TMPerimeterStroke::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // The outline is in item coordinates, so a mere move keeps the samples.
    if (newGeometry.size() != oldGeometry.size()) {
        m_samplesValid = false;
        update();
    }
}

QPainterPath TMPerimeterStroke::outline() const
{
    // A 2.5 line insets the path by 1.25 and turns radius 14 into 12.75, so the stroke's outer
    // edge keeps radius 14.
    const double inset = m_width / 2;
    return TMPerimeter{m_radius - inset}.path(QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset));
}

const TMOutlineSamples& TMPerimeterStroke::samples()
{
    if (!m_samplesValid) {
        m_samples = TMOutlineSamples(outline());
        m_samplesValid = true;
    }
    return m_samples;
}

void TMPerimeterStroke::paint(QPainter* painter)
{
    if (m_color.alpha() == 0 || m_width <= 0 || width() <= m_width || height() <= m_width)
        return;
    QPen pen(m_color, m_width, Qt::SolidLine, m_roundCaps ? Qt::RoundCap : Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The closed path joins at the top centre without caps, unlike an open polyline.
    if (m_fraction >= 1) {
        painter->drawPath(outline());
        return;
    }
    const QPolygonF part = samples().trimmed(m_fraction);
    if (part.size() >= 2)
        painter->drawPolyline(part);
}

// ---- the glow

TMPerimeterGlow::TMPerimeterGlow(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TMPerimeterGlow::setCornerRadius(double r)
{
    if (m_radius == r)
        return;
    m_radius = r;
    invalidate();
}

void TMPerimeterGlow::setLineWidth(double w)
{
    if (m_width == w)
        return;
    m_width = w;
    invalidate();
}

void TMPerimeterGlow::setBlurRadius(double r)
{
    if (m_blur == r)
        return;
    m_blur = r;
    invalidate();
}

void TMPerimeterGlow::setColor(const QColor& c)
{
    if (m_color == c)
        return;
    m_color = c;
    // The mask holds only the blurred shape in white, so a new colour needs just the tint again.
    m_tinted = QImage();
    emit colorChanged();
    update();
}

double TMPerimeterGlow::margin() const
{
    return std::ceil(std::max(0.0, m_blur) * 1.5);
}

void TMPerimeterGlow::invalidate()
{
    m_mask = QImage();
    m_tinted = QImage();
    emit shapeChanged();
    update();
}

void TMPerimeterGlow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_mask = QImage();
        m_tinted = QImage();
        update();
    }
}

QImage TMPerimeterGlow::renderMask() const
{
    const QSize size(int(std::ceil(width())), int(std::ceil(height())));
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double m = margin() + m_width / 2;
    const QRectF rect(m, m, width() - 2 * m, height() - 2 * m);
    if (rect.width() > 0 && rect.height() > 0 && m_width > 0) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPen pen(Qt::white, m_width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.strokePath(TMPerimeter{m_radius - m_width / 2}.path(rect), pen);
    }
    // A shadow's radius is about twice the Gaussian's standard deviation.
    blurAlpha(image, m_blur / 2.0);
    return image;
}

void TMPerimeterGlow::paint(QPainter* painter)
{
    if (m_color.alpha() == 0)
        return;
    if (m_mask.isNull())
        m_mask = renderMask();
    if (m_mask.isNull())
        return;
    if (m_tinted.isNull()) {
        // Painting detaches this copy, so the white mask survives for the next colour. SourceIn
        // replaces the colour and keeps the mask's alpha.
        m_tinted = m_mask;
        QPainter p(&m_tinted);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(m_tinted.rect(), QColor(m_color.red(), m_color.green(), m_color.blue()));
    }
    // The tint was filled with the opaque colour, so the colour's alpha applies here, once: 0.5
    // draws a mask alpha of 0.8 at 0.4.
    painter->setOpacity(m_color.alphaF());
    painter->drawImage(QPointF(0, 0), m_tinted);
}

} // namespace tindral
