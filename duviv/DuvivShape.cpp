#include "DuvivShape.h"

#include "platform/FrameAnimationDriver.h"
#include "platform/Scheduler.h"

#include <QCache>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPen>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tindral {

QPainterPath duvivShapePath(const QRectF& rect, double topCornerRadius, double bottomCornerRadius)
{
    const double t = topCornerRadius;
    const double b = bottomCornerRadius;
    const double minX = rect.left(), minY = rect.top(), maxX = rect.right(), maxY = rect.bottom();

    QPainterPath p;
    p.moveTo(minX, minY);
    p.quadTo(QPointF(minX + t, minY), QPointF(minX + t, minY + t));
    p.lineTo(minX + t, maxY - b);
    p.quadTo(QPointF(minX + t, maxY), QPointF(minX + t + b, maxY));
    p.lineTo(maxX - t - b, maxY);
    p.quadTo(QPointF(maxX - t, maxY), QPointF(maxX - t, maxY - b));
    p.lineTo(maxX - t, minY + t);
    p.quadTo(QPointF(maxX - t, minY), QPointF(maxX, minY));
    p.lineTo(minX, minY);
    return p;
}

QRegion duvivShapeRegion(const QRectF& rect, double topCornerRadius, double bottomCornerRadius)
{
    const double t = topCornerRadius;
    const double b = bottomCornerRadius;
    // A self-crossing or inverted outline: the general (slower) way, from the flattened path.
    if (t < 0 || b < 0 || rect.width() < 2 * (t + b) || rect.height() < t + b || rect.isEmpty()) {
        const QPainterPath path = duvivShapePath(rect, t, b);
        return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
    }
    // Row by row from the curves themselves: a pixel belongs to the region when the outline
    // covers at least half of it (measured on four lines across the row), as the drawn edge
    // shows it. The notch opens at every frame, so this is done often; rows of equal extent
    // (the straight sides) make one rectangle.
    const double minX = rect.left(), minY = rect.top(), maxX = rect.right(), maxY = rect.bottom();
    // How far in from the rectangle's sides the outline is at height y (inside it).
    const auto insetAt = [&](double y) {
        if (y < minY + t) {
            // The top curve, (x, y) = (t(2s − s²), t s²) from the corner, s in [0, 1].
            const double s = std::sqrt(std::max(0.0, (y - minY) / t));
            return t * (2 * s - s * s);
        }
        if (y > maxY - b) {
            // The bottom corner, (x, y) = (t + b s², b − b(1 − s)²) from the body's side.
            const double s = 1 - std::sqrt(std::max(0.0, (maxY - y) / b));
            return t + b * s * s;
        }
        return t;
    };
    constexpr int kLines = 4;
    const int firstRow = int(std::floor(minY));
    const int endRow = int(std::ceil(maxY));
    QList<QRect> rows;
    rows.reserve(int(std::ceil(t + b)) + 4);
    // The rows wholly between the curves, where the sides run straight, make one band.
    const int straightFrom = int(std::ceil(minY + t));
    const int straightTo = int(std::floor(maxY - b));   // one past the last
    for (int row = firstRow; row < endRow; ++row) {
        if (row >= straightFrom && row + 1 <= straightTo) {
            const int left = int(std::ceil(minX + t - 0.5));
            const int right = int(std::floor(maxX - t - 0.5)) + 1;
            if (right > left) {
                if (!rows.isEmpty() && rows.last().left() == left && rows.last().right() == right - 1 &&
                    rows.last().bottom() == row - 1)
                    rows.last().setBottom(straightTo - 1);
                else
                    rows.append(QRect(left, row, right - left, straightTo - row));
            }
            row = straightTo - 1;
            continue;
        }
        double lefts[kLines], rights[kLines];
        int inside = 0;
        for (int k = 0; k < kLines; ++k) {
            const double y = row + (k + 0.5) / kLines;
            if (y < minY || y >= maxY) {
                lefts[k] = maxX;   // nothing of this line is inside
                rights[k] = minX;
                continue;
            }
            const double inset = insetAt(y);
            lefts[k] = minX + inset;
            rights[k] = maxX - inset;
            ++inside;
        }
        if (2 * inside < kLines)
            continue;
        // The share of pixel column x covered on the lines: monotonic in x on each side.
        const auto leftCover = [&](int x) {
            double c = 0;
            for (double e : lefts)
                c += std::clamp(x + 1 - e, 0.0, 1.0);
            return c / kLines;
        };
        const auto rightCover = [&](int x) {
            double c = 0;
            for (double e : rights)
                c += std::clamp(e - x, 0.0, 1.0);
            return c / kLines;
        };
        int left = int(std::floor(*std::min_element(lefts, lefts + kLines)));
        while (leftCover(left) < 0.5 && left < maxX)
            ++left;
        int last = int(std::ceil(*std::max_element(rights, rights + kLines)));
        while (rightCover(last) < 0.5 && last >= left)
            --last;
        const int right = last + 1;
        if (right <= left)
            continue;
        if (!rows.isEmpty() && rows.last().left() == left && rows.last().right() == right - 1 &&
            rows.last().bottom() == row - 1) {
            rows.last().setBottom(row);
            continue;
        }
        rows.append(QRect(left, row, right - left, 1));
    }
    QRegion region;
    region.setRects(rows.constData(), int(rows.size()));
    return region;
}

DuvivShapeItem::DuvivShapeItem(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    setAntialiasing(true);
}

void DuvivShapeItem::changed()
{
    m_cornersDirty = true;
    update();
}

void DuvivShapeItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
        if (!m_settingOutline)
            emit outlineMoved();
    }
}

void DuvivShapeItem::setOutline(const QSizeF& size, double topCornerRadius, double bottomCornerRadius)
{
    const bool moves = size != QSizeF(width(), height()) || topCornerRadius != m_top || bottomCornerRadius != m_bottom;
    if (!moves)
        return;
    m_settingOutline = true;
    setSize(size);
    setTopCornerRadius(topCornerRadius);
    setBottomCornerRadius(bottomCornerRadius);
    m_settingOutline = false;
    if (m_movesHeld)
        m_movedWhileHeld = true;
    else
        emit outlineMoved();
}

void DuvivShapeItem::holdMoves()
{
    m_movesHeld = true;
    m_movedWhileHeld = false;
}

void DuvivShapeItem::letGoMoves(bool placeMoved)
{
    m_movesHeld = false;
    if (m_movedWhileHeld || placeMoved)
        emit outlineMoved();
    m_movedWhileHeld = false;
}

void DuvivShapeItem::updatePolish()
{
    QQuickItem::updatePolish();
    emit polishing();
}

void DuvivShapeItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // Nothing was drawn while hidden: drawn as it stands before the frame that shows it.
    if (change == ItemVisibleHasChanged && value.boolValue)
        update();
}

void DuvivShapeItem::setTopCornerRadius(double r)
{
    if (m_top == r)
        return;
    m_top = r;
    emit topCornerRadiusChanged();
    changed();
    if (!m_settingOutline)
        emit outlineMoved();
}

void DuvivShapeItem::setBottomCornerRadius(double r)
{
    if (m_bottom == r)
        return;
    m_bottom = r;
    emit bottomCornerRadiusChanged();
    changed();
    if (!m_settingOutline)
        emit outlineMoved();
}

void DuvivShapeItem::setColor(const QColor& c)
{
    if (m_color == c)
        return;
    m_color = c;
    emit colorChanged();
    changed();
}

void DuvivShapeItem::setStrokeColor(const QColor& c)
{
    if (m_strokeColor == c)
        return;
    m_strokeColor = c;
    emit strokeChanged();
    changed();
}

void DuvivShapeItem::setStrokeWidth(double w)
{
    if (m_strokeWidth == w)
        return;
    m_strokeWidth = w;
    emit strokeChanged();
    changed();
}

void DuvivShapeItem::setStrokeGradient(const QVariantList& colors)
{
    if (m_strokeGradient == colors)
        return;
    m_strokeGradient = colors;
    emit strokeChanged();
    changed();
}

QPainterPath DuvivShapeItem::outline() const
{
    return duvivShapePath(QRectF(0, 0, width(), height()), m_top, m_bottom);
}

bool DuvivShapeItem::contains(const QPointF& point) const
{
    return outline().contains(point);
}

void DuvivShapeItem::paint(QPainter* painter)
{
    const QPainterPath path = outline();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (m_color.alpha() > 0)
        painter->fillPath(path, m_color);
    if (m_strokeWidth <= 0)
        return;
    QPen pen(m_strokeColor, m_strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (!m_strokeGradient.isEmpty()) {
        QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
        const int n = int(m_strokeGradient.size());
        for (int i = 0; i < n; ++i)
            gradient.setColorAt(n == 1 ? 0.0 : double(i) / (n - 1), m_strokeGradient.at(i).value<QColor>());
        pen.setBrush(gradient);
    } else if (m_strokeColor.alpha() == 0) {
        return;
    }
    painter->strokePath(path, pen);
}

bool DuvivShapeItem::drawnInPieces() const
{
    const bool stroked = m_strokeWidth > 0 && (!m_strokeGradient.isEmpty() || m_strokeColor.alpha() > 0);
    // Room for both corners on each side, a little more than the corners' whole pixels.
    return m_color.alpha() == 255 && !stroked && m_top >= 0 && m_bottom >= 0 &&
           width() >= 2 * (m_top + m_bottom) + 4 && height() >= m_top + m_bottom + 4;
}

namespace {

// A corner of the notch's outline with radii `t` and `b` (see cornerPicture).
QImage drawCorner(bool top, double t, double b, double dpr, const QColor& color)
{
    const double r = top ? t : b;
    const int side = int(std::ceil(r * dpr - 1e-6));
    if (side <= 0)
        return {};
    // The outline of a notch large enough that no other curve reaches into the square.
    const double s = side / dpr;
    const QRectF canonical(0, 0, 2 * (t + b + s) + 8, t + b + 2 * s + 8);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(dpr, dpr);
    // The top corner's square starts at the top-left corner; the bottom one's at the body's
    // left edge, ending on the bottom edge.
    if (!top)
        p.translate(-t, -(canonical.height() - s));
    p.fillPath(duvivShapePath(canonical, t, b), color);
    return image;
}

// Corner pictures by what draws them. The radii change at every frame of an opening and a
// closing, along the same path each time: in eighths of a pixel the same few dozen pictures
// come back at every opening and are drawn once.
struct CornerKey {
    bool top = false;
    bool right = false;
    qint64 top8 = 0;
    qint64 bottom8 = 0;
    int dpr100 = 0;
    QRgb color = 0;
    bool operator==(const CornerKey&) const = default;
};

size_t qHash(const CornerKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.top, k.right, k.top8, k.bottom8, k.dpr100, k.color);
}

// Drawn in the windows' render threads (one per window where a graphics card draws).
QMutex s_cornersLock;
QCache<CornerKey, QImage> s_corners(1 << 20);   // bytes

} // namespace

QImage DuvivShapeItem::cornerPicture(bool top, double dpr) const
{
    return drawCorner(top, m_top, m_bottom, dpr, m_color);
}

QImage DuvivShapeItem::sharedCornerPicture(bool top, bool right, double topRadius, double bottomRadius, double dpr,
                                           const QColor& color)
{
    const double eighths = 8 * dpr;
    const CornerKey key{top, right, std::llround(topRadius * eighths), std::llround(bottomRadius * eighths),
                        int(std::lround(dpr * 100)), color.rgba()};
    QMutexLocker lock(&s_cornersLock);
    if (const QImage* hit = s_corners.object(key))
        return *hit;
    QImage image = drawCorner(top, key.top8 / eighths, key.bottom8 / eighths, dpr, color);
    if (right && !image.isNull())
        image = image.mirrored(true, false);
    s_corners.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    return image;
}

namespace {

// The nodes of an outline drawn in pieces: the body, the strip between the bottom corners,
// and the corners (top left, top right, bottom left, bottom right); or one picture.
class ShapeNode : public QSGNode {
public:
    bool pieces = false;
    double dpr = 0;
    QSGRectangleNode* body = nullptr;
    QSGRectangleNode* strip = nullptr;
    QSGImageNode* corners[4] = {};
    QSizeF cornerSize[2];   // top, bottom, in points
    QSGImageNode* whole = nullptr;
};

QSGImageNode* imageNode(QQuickWindow* window, QSGNode* parent)
{
    QSGImageNode* node = window->createImageNode();
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    parent->appendChildNode(node);
    return node;
}

void setPicture(QQuickWindow* window, QSGImageNode* node, const QImage& image)
{
    // An empty corner is one clear pixel drawn nowhere.
    QImage picture = image;
    if (picture.isNull()) {
        picture = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    }
    node->setTexture(window->createTextureFromImage(picture));
}

} // namespace

QSGNode* DuvivShapeItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* win = window();
    const double W = width();
    const double H = height();
    if (!win || W <= 0 || H <= 0) {
        delete old;
        return nullptr;
    }
    const double dpr = std::max(1.0, win->effectiveDevicePixelRatio());
    // Hidden (the idle face's glow while the face is off): not drawn, the old node kept as it
    // was; showing the item asks for a frame that draws it.
    if (!isVisible())
        return old;
    const bool pieces = drawnInPieces();
    auto* node = static_cast<ShapeNode*>(old);
    if (node && node->pieces != pieces) {
        delete node;
        node = nullptr;
    }
    if (!node) {
        node = new ShapeNode;
        node->pieces = pieces;
        if (pieces) {
            node->body = win->createRectangleNode();
            node->strip = win->createRectangleNode();
            node->appendChildNode(node->body);
            node->appendChildNode(node->strip);
            for (QSGImageNode*& corner : node->corners)
                corner = imageNode(win, node);
        } else {
            node->whole = imageNode(win, node);
        }
        m_cornersDirty = true;
    }

    if (!pieces) {
        // Drawn whole at every change.
        QImage image(std::max(1, int(std::ceil(W * dpr))), std::max(1, int(std::ceil(H * dpr))),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.scale(dpr, dpr);
            paint(&p);
        }
        setPicture(win, node->whole, image);
        node->whole->setRect(QRectF(0, 0, image.width() / dpr, image.height() / dpr));
        node->whole->markDirty(QSGNode::DirtyMaterial);
        return node;
    }

    if (m_cornersDirty || node->dpr != dpr) {
        for (int top = 1; top >= 0; --top) {
            const QImage left = sharedCornerPicture(top == 1, false, m_top, m_bottom, dpr, m_color);
            const int i = top ? 0 : 2;
            setPicture(win, node->corners[i], left);
            setPicture(win, node->corners[i + 1], sharedCornerPicture(top == 1, true, m_top, m_bottom, dpr, m_color));
            const double side = left.isNull() ? 0 : left.width() / dpr;
            node->cornerSize[top ? 0 : 1] = QSizeF(side, side);
        }
        node->body->setColor(m_color);
        node->strip->setColor(m_color);
        node->dpr = dpr;
        m_cornersDirty = false;
    }
    const double t = m_top;
    const double b = m_bottom;
    const QSizeF ts = node->cornerSize[0];
    const QSizeF bs = node->cornerSize[1];
    node->body->setRect(QRectF(t, 0, W - 2 * t, H - b));
    node->strip->setRect(QRectF(t + b, H - b, W - 2 * (t + b), b));
    node->corners[0]->setRect(QRectF(QPointF(0, 0), ts));
    node->corners[1]->setRect(QRectF(QPointF(W - ts.width(), 0), ts));
    node->corners[2]->setRect(QRectF(QPointF(t, H - bs.height()), bs));
    node->corners[3]->setRect(QRectF(QPointF(W - t - bs.width(), H - bs.height()), bs));
    return node;
}

std::array<QRectF, kOutlineChangeParts> outlineChanges(const OutlinePlace& before, const OutlinePlace& now)
{
    const OutlinePlace& b = before;
    const OutlinePlace& n = now;
    const double top = std::min(b.rect.top(), n.rect.top());
    const double bottom = std::max(b.rect.bottom(), n.rect.bottom()) + 1;
    auto span = [](double from, double to, double y0, double y1) {
        return QRectF(QPointF(from - 1, y0), QPointF(to + 1, y1));
    };
    // One side: `left` and `edge` give a state's outer side and straight edge; `inward` is
    // +1 on the left, −1 on the right.
    auto side = [&](double outerB, double outerN, double inward) {
        const double edgeB = outerB + inward * b.top, edgeN = outerN + inward * n.top;
        const double cornerB = edgeB + inward * b.bottom, cornerN = edgeN + inward * n.bottom;
        const double lowest = std::min(b.rect.bottom() - b.bottom, n.rect.bottom() - n.bottom) - 1;
        return std::array<QRectF, 3>{
            span(std::min(edgeB, edgeN), std::max(edgeB, edgeN), top, bottom),
            span(std::min({outerB, outerN, edgeB, edgeN}), std::max({outerB, outerN, edgeB, edgeN}), top,
                 top + std::max(b.top, n.top) + 1),
            span(std::min({edgeB, edgeN, cornerB, cornerN}), std::max({edgeB, edgeN, cornerB, cornerN}), lowest,
                 bottom),
        };
    };
    const auto left = side(b.rect.left(), n.rect.left(), 1);
    const auto right = side(b.rect.right(), n.rect.right(), -1);
    const QRectF lower = span(std::min(b.rect.left(), n.rect.left()), std::max(b.rect.right(), n.rect.right()),
                              std::min(b.rect.bottom(), n.rect.bottom()) - 1, bottom);
    return {left[0], left[1], left[2], right[0], right[1], right[2], lower};
}

namespace {

// Connections calling `changed` whenever `outline` moves or changes size, or its parent (which
// places it) moves: once for a move of a DuvivShapeItem held as one (holdMoves).
template <typename Changed>
QList<QMetaObject::Connection> followGeometry(QQuickItem* outline, QObject* receiver, Changed changed)
{
    QList<QMetaObject::Connection> connections;
    // A move of the outline's place within a held move is heard with the move.
    QPointer<DuvivShapeItem> held = qobject_cast<DuvivShapeItem*>(outline);
    auto placed = [held, changed] {
        if (!held || !held->movesHeld())
            changed();
    };
    for (QQuickItem* item : {outline, outline->parentItem()}) {
        if (!item)
            continue;
        connections << QObject::connect(item, &QQuickItem::xChanged, receiver, placed)
                    << QObject::connect(item, &QQuickItem::yChanged, receiver, placed);
    }
    // An outline's size and radii, heard once however many of them a step changes.
    if (auto* shape = qobject_cast<DuvivShapeItem*>(outline))
        connections << QObject::connect(shape, &DuvivShapeItem::outlineMoved, receiver, changed);
    else
        connections << QObject::connect(outline, &QQuickItem::widthChanged, receiver, changed)
                    << QObject::connect(outline, &QQuickItem::heightChanged, receiver, changed);
    return connections;
}

} // namespace

DuvivOutlineTrace::DuvivOutlineTrace(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void DuvivOutlineTrace::setOutline(QQuickItem* outline)
{
    if (outline == m_outline)
        return;
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_outline = outline;
    m_drawn = {};
    if (outline) {
        // Where it stands, its size and its radii.
        m_connections = followGeometry(outline, this, [this] { update(); });
    }
    update();
    emit outlineChanged();
}

void DuvivOutlineTrace::setWhole(bool whole)
{
    if (whole == m_whole)
        return;
    m_whole = whole;
    update();
    emit wholeChanged();
}

void DuvivOutlineTrace::setWholeWith(QQuickItem* item)
{
    if (item == m_wholeWith)
        return;
    m_wholeWith = item;
    update();
    emit wholeWithChanged();
}

OutlinePlace DuvivOutlineTrace::outlinePlace() const
{
    if (!m_outline)
        return {};
    OutlinePlace place;
    place.rect = m_outline->mapRectToItem(this, QRectF(0, 0, m_outline->width(), m_outline->height()));
    if (const auto* shape = qobject_cast<const DuvivShapeItem*>(m_outline.data())) {
        place.top = std::max(0.0, shape->topCornerRadius());
        place.bottom = std::max(0.0, shape->bottomCornerRadius());
    }
    return place;
}

namespace {

class TraceNode : public QSGNode {
public:
    QSGRectangleNode* parts[kOutlineChangeParts] = {};
};

} // namespace

QSGNode* DuvivOutlineTrace::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* win = window();
    const OutlinePlace now = outlinePlace();
    if (!win || !now.rect.isValid()) {
        delete old;
        m_drawn = {};
        return nullptr;
    }
    auto* node = static_cast<TraceNode*>(old);
    if (!node) {
        node = new TraceNode;
        for (QSGRectangleNode*& part : node->parts) {
            // See-through: a part costs the renderer its place, not a fill of its own (an
            // opaque part would be filled on top of the window's colour, each through its
            // own clip).
            part = win->createRectangleNode();
            part->setColor(Qt::transparent);
            node->appendChildNode(part);
        }
        m_drawn = {};
    }
    // From where the outline was last drawn to where it is: what this frame may change. What
    // the parts covered in the frame before is drawn again too, by the renderer, as they move.
    const OutlinePlace before = m_drawn.rect.isValid() ? m_drawn : now;
    m_drawn = now;
    if (m_whole) {
        // One rectangle around both, a pixel to spare, marked by the first part. The others
        // stay as they are: see-through, they draw nothing where they stand, and a part made
        // empty would mark again, at each later change, the place it was last drawn at.
        QRectF around = before.rect.united(now.rect);
        if (m_wholeWith)
            around |= m_wholeWith->mapRectToItem(this, QRectF(0, 0, m_wholeWith->width(), m_wholeWith->height()));
        node->parts[0]->setRect(around.adjusted(-1, -1, 1, 1));
        return node;
    }
    const auto parts = outlineChanges(before, now);
    for (int i = 0; i < kOutlineChangeParts; ++i)
        node->parts[i]->setRect(parts[i]);
    return node;
}

DuvivOutlineFrame::DuvivOutlineFrame(QQuickItem* parent)
    : QQuickItem(parent)
{
    watch();
    follow();
}

void DuvivOutlineFrame::setOutline(QQuickItem* outline)
{
    if (outline == m_outline)
        return;
    m_outline = outline;
    watch();
    follow();
    emit outlineChanged();
}

void DuvivOutlineFrame::watch()
{
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // At once, once a step (see followGeometry): a change made while the window polishes its
    // items (before it draws) would have the window draw a second frame straight after this
    // one, with nothing new in it.
    auto follows = [this] { follow(); };
    if (m_outline) {
        m_connections = followGeometry(m_outline, this, follows);
    } else if (QQuickItem* p = parentItem()) {
        m_connections << connect(p, &QQuickItem::widthChanged, this, follows)
                      << connect(p, &QQuickItem::heightChanged, this, follows);
    }
}

void DuvivOutlineFrame::follow()
{
    QQuickItem* p = parentItem();
    if (!p)
        return;
    const QRectF area = m_outline ? m_outline->mapRectToItem(p, QRectF(0, 0, m_outline->width(), m_outline->height()))
                                  : QRectF(0, 0, p->width(), p->height());
    setPosition(area.topLeft());
    setSize(area.size());
    place();
}

void DuvivOutlineFrame::setHolds(QQuickItem* item)
{
    if (item == m_holds)
        return;
    m_holds = item;
    place();
    emit holdsChanged();
}

void DuvivOutlineFrame::setHoldsAt(const QPointF& at)
{
    if (at == m_holdsAt)
        return;
    m_holdsAt = at;
    place();
    emit holdsChanged();
}

void DuvivOutlineFrame::updatePolish()
{
    follow();
}

void DuvivOutlineFrame::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged) {
        watch();
        follow();
    }
}

void DuvivOutlineFrame::place()
{
    if (m_holds)
        m_holds->setPosition(m_holdsAt - position());
}

namespace {

// Drives a DuvivOutlineSpring: one step a frame of the animation driver, until it stops it.
class OutlineSpringAnimation : public QAbstractAnimation {
public:
    explicit OutlineSpringAnimation(DuvivOutlineSpring* spring)
        : QAbstractAnimation(spring), m_spring(spring)
    {
    }
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int ms) override { m_spring->step(ms); }

private:
    DuvivOutlineSpring* m_spring;
};

} // namespace

DuvivOutlineSpring::DuvivOutlineSpring(QObject* parent)
    : QObject(parent)
{
    m_animation = new OutlineSpringAnimation(this);
    connect(m_animation, &QAbstractAnimation::stateChanged, this, &DuvivOutlineSpring::runningChanged);
}

DuvivOutlineSpring::~DuvivOutlineSpring()
{
    m_animation->disconnect(this);
    m_animation->stop();
}

bool DuvivOutlineSpring::running() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void DuvivOutlineSpring::setOutline(DuvivShapeItem* outline)
{
    if (outline == m_outline)
        return;
    disconnect(m_polishConnection);
    m_outline = outline;
    m_animation->stop();
    m_firstStepDue = false;
    for (Track& track : m_tracks)
        track.running = false;
    if (outline) {
        m_polishConnection = connect(outline, &DuvivShapeItem::polishing, this, &DuvivOutlineSpring::firstStep);
        apply(targets());
    }
    emit outlineChanged();
}

#define TINDRAL_OUTLINE_TARGET(setter, index)                                                                       \
    void DuvivOutlineSpring::setter(double v)                                                                       \
    {                                                                                                               \
        if (m_tracks[index].to == v)                                                                                \
            return;                                                                                                 \
        retarget(index, v);                                                                                         \
        emit targetChanged();                                                                                       \
    }
TINDRAL_OUTLINE_TARGET(setWidth, 0)
TINDRAL_OUTLINE_TARGET(setHeight, 1)
TINDRAL_OUTLINE_TARGET(setTopCornerRadius, 2)
TINDRAL_OUTLINE_TARGET(setBottomCornerRadius, 3)
#undef TINDRAL_OUTLINE_TARGET

void DuvivOutlineSpring::setDuration(int ms)
{
    if (ms == m_duration)
        return;
    m_duration = ms;
    emit durationChanged();
}

void DuvivOutlineSpring::setEasing(const QEasingCurve& curve)
{
    if (curve == m_easing)
        return;
    m_easing = curve;
    emit easingChanged();
}

void DuvivOutlineSpring::componentComplete()
{
    m_complete = true;
    if (m_outline)
        apply(targets());
}

std::array<double, 4> DuvivOutlineSpring::current() const
{
    if (!m_outline)
        return {};
    return {m_outline->width(), m_outline->height(), m_outline->topCornerRadius(), m_outline->bottomCornerRadius()};
}

std::array<double, 4> DuvivOutlineSpring::targets() const
{
    return {m_tracks[0].to, m_tracks[1].to, m_tracks[2].to, m_tracks[3].to};
}

void DuvivOutlineSpring::apply(const std::array<double, 4>& v)
{
    if (!m_outline)
        return;
    // The outline and its box as one move.
    const QPointF boxAt = m_box ? m_box->position() : QPointF();
    m_outline->holdMoves();
    m_outline->setOutline(QSizeF(v[0], v[1]), v[2], v[3]);
    placeBox();
    m_outline->letGoMoves(m_box && m_box->position() != boxAt);
}

void DuvivOutlineSpring::setBox(QQuickItem* box)
{
    if (box == m_box)
        return;
    disconnect(m_boxConnection);
    disconnect(m_boxParentConnection);
    m_box = box;
    if (box)
        m_boxConnection = connect(box, &QQuickItem::parentChanged, this, &DuvivOutlineSpring::followBoxParent);
    followBoxParent();
    emit boxChanged();
}

void DuvivOutlineSpring::setBoxBottomPadding(double padding)
{
    if (padding == m_boxBottomPadding)
        return;
    m_boxBottomPadding = padding;
    placeBox();
    emit boxChanged();
}

void DuvivOutlineSpring::followBoxParent()
{
    disconnect(m_boxParentConnection);
    if (m_box && m_box->parentItem())
        m_boxParentConnection =
            connect(m_box->parentItem(), &QQuickItem::widthChanged, this, &DuvivOutlineSpring::placeBox);
    placeBox();
}

void DuvivOutlineSpring::placeBox()
{
    if (!m_box || !m_outline)
        return;
    const double w = m_outline->width();
    const double parentWidth = m_box->parentItem() ? m_box->parentItem()->width() : w;
    m_box->setSize(QSizeF(w, m_outline->height() + m_boxBottomPadding));
    m_box->setX((parentWidth - w) / 2);
}

void DuvivOutlineSpring::retarget(int index, double to)
{
    Track& track = m_tracks[index];
    track.to = to;
    if (!m_outline)
        return;
    std::array<double, 4> now = current();
    if (!m_complete || m_duration <= 0) {
        // At once; the others keep their own course.
        track.running = false;
        now[index] = to;
        apply(now);
        return;
    }
    if (now[index] == to) {
        track.running = false;
        return;
    }
    // From where it stands, with the duration and curve of this change, as far as this value
    // goes; the others go on as they were.
    const bool idle = !running();
    if (idle) {
        m_startedAt = Scheduler::shared().continuousNow();
        m_stepped = 0;
        m_firstStepDue = true;
    }
    track.from = now[index];
    // The changes made before the first step (an opening sets all four) start together.
    track.start = m_firstStepDue ? 0 : m_stepped;
    track.duration = m_duration;
    track.easing = m_easing;
    track.running = true;
    if (idle) {
        m_starting = true;
        m_animation->start();
        m_starting = false;
        // The first step as the window lays out its next frame, after the other changes made
        // with this one.
        m_outline->polish();
    }
}

int DuvivOutlineSpring::clockTime() const
{
    const double seconds = Scheduler::shared().continuousNow() - m_startedAt + 1.0 / FrameAnimationDriver::frameRate;
    return int(std::lround(seconds * 1000));
}

void DuvivOutlineSpring::firstStep()
{
    if (!std::exchange(m_firstStepDue, false) || !running())
        return;
    stepTo(std::max(clockTime(), m_stepped));
}

void DuvivOutlineSpring::step(int ms)
{
    // Qt sets a starting animation to its time 0: the course has not begun.
    if (m_starting)
        return;
    m_firstStepDue = false;
    stepTo(std::max({ms, clockTime(), m_stepped}));
}

void DuvivOutlineSpring::stepTo(int ms)
{
    m_stepped = ms;
    std::array<double, 4> v = current();
    bool moving = false;
    for (int i = 0; i < 4; ++i) {
        Track& track = m_tracks[i];
        if (!track.running)
            continue;
        const int t = ms - track.start;
        if (t >= track.duration) {
            v[i] = track.to;
            track.running = false;
            continue;
        }
        const double p = track.easing.valueForProgress(std::max(0, t) / double(track.duration));
        v[i] = track.from + (track.to - track.from) * p;
        moving = true;
    }
    apply(v);
    if (!moving)
        m_animation->stop();
}
DuvivOutlineZone::DuvivOutlineZone(QObject* parent)
    : QObject(parent)
{
}

void DuvivOutlineZone::setOutline(QQuickItem* outline)
{
    if (outline == m_outline)
        return;
    m_outline = outline;
    emit outlineChanged();
}

void DuvivOutlineZone::setSpace(QQuickItem* space)
{
    if (space == m_space)
        return;
    m_space = space;
    emit spaceChanged();
}

void DuvivOutlineZone::setInset(double inset)
{
    if (inset == m_inset)
        return;
    m_inset = inset;
    emit insetChanged();
}

void DuvivOutlineZone::setBottomInset(double inset)
{
    if (inset == m_bottomInset)
        return;
    m_bottomInset = inset;
    emit insetChanged();
}

QRectF DuvivOutlineZone::rect() const
{
    if (!m_outline)
        return {};
    const QRectF zone(m_inset, 0, std::max(0.0, m_outline->width() - 2 * m_inset),
                      std::max(0.0, m_outline->height() - m_bottomInset));
    return m_space ? m_outline->mapRectToItem(m_space, zone) : zone;
}

bool DuvivOutlineZone::contains(const QPointF& point) const
{
    const QRectF zone = rect();
    // As an item of that place and size contains a point.
    return point.x() >= zone.left() && point.y() >= zone.top() && point.x() < zone.left() + zone.width()
           && point.y() < zone.top() + zone.height();
}

} // namespace tindral
