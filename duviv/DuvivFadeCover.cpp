/*
 * Paints one colour over the item through a scene graph node chosen by the graphics API: a node
 * filling bands with QPainter for the software renderer, a plain rectangle node otherwise. The
 * setters and size changes only ask for an update; updatePaintNode then copies size, bands and
 * colour into the node, so drawing reads nothing from the item. Opacity is not copied, since the
 * node inherits it from the scene graph.
 */
#include "DuvivFadeCover.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <algorithm>

namespace tindral {

namespace {

// The cover as the software renderer draws it: its bands, through the part of the window
// drawn again (the renderer's clip), at the opacity it inherits.
class CoverNode : public QSGRenderNode {
public:
    explicit CoverNode(QQuickWindow* window) : m_window(window) {}

    void render(const RenderState* state) override
    {
        auto* painter = static_cast<QPainter*>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        // The clip is in the window's coordinates; the bands are in the item's.
        painter->setTransform(QTransform());
        // QPainter maps a clip region by the transform in force when it is set, so this has to
        // stay between the two setTransform calls.
        if (const QRegion* clip = state->clipRegion(); clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        // Whole pixels of the item, unsmoothed, as the renderer fills a plain rectangle.
        painter->setRenderHint(QPainter::Antialiasing, false);
        const QBrush brush(color);
        for (const QRectF& band : bands)
            painter->fillRect(band.toAlignedRect(), brush);
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return bounds; }

    QQuickWindow* m_window;
    QRectF bounds;
    QList<QRectF> bands;
    QColor color;
};

} // namespace

DuvivFadeCover::DuvivFadeCover(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void DuvivFadeCover::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void DuvivFadeCover::setBandHeight(double height)
{
    // The floor of 1 keeps the loop in `bands` advancing. It is applied before the comparison, so
    // setting 0 when the height is already 1 signals nothing.
    height = std::max(1.0, height);
    if (height == m_bandHeight)
        return;
    m_bandHeight = height;
    update();
    emit bandHeightChanged();
}

QList<QRectF> DuvivFadeCover::bands(const QSizeF& size, double bandHeight)
{
    QList<QRectF> out;
    if (size.isEmpty())
        return out;
    // The last band takes what is left: a height of 200 in bands of 80 gives 80, 80 and 40. A
    // bandHeight of 0 would never end the loop.
    for (double top = 0; top < size.height(); top += bandHeight)
        out << QRectF(0, top, size.width(), std::min(bandHeight, size.height() - top));
    return out;
}

void DuvivFadeCover::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The bands are in item coordinates, so a move without a resize leaves them valid.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode* DuvivFadeCover::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* win = window();
    if (!win || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    const QRectF bounds(0, 0, width(), height());
    if (win->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        // The cast relies on `old` having been made by this same branch on an earlier call.
        auto* node = static_cast<CoverNode*>(old);
        if (!node)
            node = new CoverNode(win);
        node->bounds = bounds;
        node->bands = bands(bounds.size(), m_bandHeight);
        node->color = m_color;
        // The scene graph cannot see plain fields change, so without this mark a new colour or
        // size might not be drawn.
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }
    auto* node = static_cast<QSGRectangleNode*>(old);
    if (!node)
        node = win->createRectangleNode();
    node->setRect(bounds);
    node->setColor(m_color);
    return node;
}

} // namespace tindral
