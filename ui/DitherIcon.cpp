/*
 * Paints an icon in a fixed 24-unit square that is then scaled to the item. A glyph becomes parts,
 * each part becomes a filled area, and that area is first painted faintly and then used as the
 * clip through which the dots show. The density of the dots follows the nominal size, the drawn
 * extent the item's real width and height. Finished dot patterns are shared by the whole process
 * behind a mutex, while the setters just store a value, signal it and ask for a repaint.
 */
#include "DitherIcon.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPathStroker>
#include <atomic>
#include <cmath>

namespace tindral {

namespace {

// Holds each rank from 0 to 63 once, so a tone t switches on about 64 × t cells of a tile, spread
// out instead of clumped.
constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

// Atomic because the counter is read without the mutex that guards the patterns.
std::atomic<int> s_computations{0};

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath p;
    bool first = true;
    for (const QPointF& pt : points) {
        if (first)
            p.moveTo(pt);
        else
            p.lineTo(pt);
        first = false;
    }
    if (closed)
        p.closeSubpath();
    return p;
}

} // namespace

QList<DitherPart> ditherParts(DitherGlyph::Glyph glyph)
{
    using G = DitherGlyph::Glyph;
    switch (glyph) {
    case G::sun: {
        QPainterPath disc;
        disc.addEllipse(QRectF(7, 7, 10, 10));
        QPainterPath rays;
        // Four bars and four corner squares, none touching another: the part is filled even-odd,
        // so an overlap would turn into a hole.
        for (const QRectF& r : {QRectF(11, 1, 2, 3), QRectF(11, 20, 2, 3), QRectF(1, 11, 3, 2), QRectF(20, 11, 3, 2),
                                QRectF(3, 3, 3, 3), QRectF(18, 3, 3, 3), QRectF(3, 18, 3, 3), QRectF(18, 18, 3, 3)})
            rays.addRect(r);
        return {{disc, false}, {rays, false}};
    }
    case G::moon:
        return {{polyline({{13, 2}, {7, 4}, {3, 9}, {3, 16}, {7, 21}, {14, 22}, {20, 18}, {22, 13}, {17, 15}, {12, 13},
                           {9, 9}, {10, 5}},
                          true),
                 false}};
    case G::arrowsHorizontal:
        return {{polyline({{3, 12}, {21, 12}}, false), true},
                {polyline({{7, 7}, {2, 12}, {7, 17}}, false), true},
                {polyline({{17, 7}, {22, 12}, {17, 17}}, false), true}};
    case G::arrowsVertical:
        return {{polyline({{12, 3}, {12, 21}}, false), true},
                {polyline({{7, 7}, {12, 2}, {17, 7}}, false), true},
                {polyline({{7, 17}, {12, 22}, {17, 17}}, false), true}};
    }
    return {};
}

QPainterPath ditherShape(const DitherPart& part)
{
    if (!part.stroke) {
        QPainterPath p = part.path;
        p.setFillRule(Qt::OddEvenFill);
        return p;
    }
    QPainterPathStroker stroker;
    stroker.setWidth(2);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(10);
    QPainterPath p = stroker.createStroke(part.path);
    // A stroke's outline can cross itself at joins and caps; the winding fill keeps those overlaps
    // solid where even-odd would punch holes.
    p.setFillRule(Qt::WindingFill);
    return p;
}

int ditherResolution(double size)
{
    const double n = std::round(2 * size);   // halves away from zero
    // Written as a negated test so that NaN also ends at 24 and never reaches the integer
    // conversion. Size 17 gives 34, size 10 gives 24.
    if (!(n >= 24))
        return 24;
    if (n > 96)
        return 96;
    return int(n);
}

QPainterPath ditherPattern(int n)
{
    static QMutex mutex;
    static QHash<int, QPainterPath> cache;
    // Clamped before the lookup, so out-of-range requests share the entry of the nearest limit and
    // the divisions by n and n - 1 below cannot meet zero.
    n = std::clamp(n, 24, 96);
    // Held while the pattern is computed too, so two threads asking for the same new resolution do
    // not both build it.
    QMutexLocker lock(&mutex);
    if (auto it = cache.constFind(n); it != cache.cend())
        return *it;
    ++s_computations;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const double cell = 24.0 / n;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // The half step centres the thresholds, which run from 0.0078 to 0.992. With n = 34
            // the first cell has threshold 0.0078 against 0.12 and gets a dot; its right neighbour
            // has 0.508 against about 0.128 and stays empty.
            const double threshold = (kBayer[r % 8][c % 8] + 0.5) / 64.0;
            const double tone = 0.8 * (0.65 * r + 0.35 * c) / (n - 1);
            if (tone + 0.12 > threshold)
                path.addRect(QRectF(c * cell, r * cell, cell, cell));
        }
    }
    cache.insert(n, path);
    return path;
}

int ditherPatternComputations()
{
    return s_computations.load();
}

DitherIcon::DitherIcon(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitWidth(m_size);
    setImplicitHeight(m_size);
}

void DitherIcon::setGlyph(DitherGlyph::Glyph glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    emit glyphChanged();
    update();
}

void DitherIcon::setSize(double size)
{
    if (size == m_size)
        return;
    m_size = size;
    setImplicitWidth(size);
    setImplicitHeight(size);
    emit sizeChanged();
    update();
}

void DitherIcon::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void DitherIcon::paint(QPainter* painter)
{
    // The shorter side keeps the glyph square; in an oblong item it sits at the top left, not in
    // the middle.
    paintGlyph(painter, m_glyph, std::min(width(), height()), m_size, m_color);
}

void DitherIcon::paintGlyph(QPainter* painter, DitherGlyph::Glyph glyph, double side, double size, const QColor& color)
{
    if (side <= 0)
        return;
    const QPainterPath dots = ditherPattern(ditherResolution(size));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->scale(side / 24.0, side / 24.0);
    for (const DitherPart& part : ditherParts(glyph)) {
        const QPainterPath shape = ditherShape(part);
        painter->save();
        // Multiplied rather than set, so an opacity already on the painter still counts: 0.5
        // becomes 0.08.
        painter->setOpacity(painter->opacity() * 0.16);
        painter->fillPath(shape, color);
        painter->restore();
        // The clip gets its own save and restore; otherwise it would still cut the next part's
        // silhouette.
        painter->save();
        painter->setClipPath(shape);
        painter->fillPath(dots, color);
        painter->restore();
    }
    painter->restore();
}

} // namespace tindral
