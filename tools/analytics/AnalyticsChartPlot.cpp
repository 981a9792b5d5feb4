/*
 * Draws the chart's grid, bars and line as one Qt Quick item. Setters store a value, signal it and
 * ask for an update; on the next frame updatePaintNode calls frame(), which turns the model's
 * geometry and the animation values into a flat list of fills and a line, and hands that to one of
 * two nodes. One node paints it with QPainter under the software renderer, the other fills vertex
 * buffers for the remaining renderers. The item keeps no copy of the model's geometry, just the
 * last hovered index it saw.
 */
#include "AnalyticsChartPlot.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGVertexColorMaterial>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace {

// Scales the colour's own alpha instead of replacing it, so calls stack: an opaque colour taken to
// 0.9 and then to 0.45 ends at 0.405.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(std::clamp(c.alphaF() * alpha, 0.0, 1.0)));
    return c;
}

// The software renderer's node: paints the frame with the renderer's painter, only inside the
// region the window redraws, and tells the renderer it stays within its bounds.
class PaintedPlotNode : public QSGRenderNode {
public:
    explicit PaintedPlotNode(QQuickWindow* window) : m_window(window) {}

    void setFrame(AnalyticsChartPlot::Frame frame, const QRectF& bounds)
    {
        m_frame = std::move(frame);
        m_bounds = bounds;
        // Tells the renderer that the content changed; the new frame is plain data it could not
        // notice by itself.
        markDirty(QSGNode::DirtyMaterial);
    }

    void render(const RenderState* state) override
    {
        auto* painter = static_cast<QPainter*>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        // The clip is in window coordinates: set it before the node's transform.
        if (const QRegion* clip = state->clipRegion(); clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        painter->setPen(Qt::NoPen);
        for (const AnalyticsChartPlot::Fill& f : std::as_const(m_frame.fills)) {
            if (f.radius > 0) {
                painter->setRenderHint(QPainter::Antialiasing, true);
                painter->setBrush(f.color);
                painter->drawRoundedRect(f.rect, f.radius, f.radius);
            } else {
                painter->setRenderHint(QPainter::Antialiasing, false);
                painter->fillRect(f.rect, f.color);
            }
        }
        if (m_frame.line.size() > 1) {
            painter->setRenderHint(QPainter::Antialiasing, true);
            QPen pen(m_frame.lineColor, AnalyticsChartPlot::lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawPolyline(m_frame.line.constData(), int(m_frame.line.size()));
        }
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return m_bounds; }

private:
    QQuickWindow* m_window;
    AnalyticsChartPlot::Frame m_frame;
    QRectF m_bounds;
};

// The scene-graph geometry for the other renderers: fills as coloured triangles, the line as
// a triangle strip in one colour.
class GeometryPlotNode : public QSGNode {
public:
    GeometryPlotNode()
        : m_fillGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0),
          m_lineGeometry(QSGGeometry::defaultAttributes_Point2D(), 0)
    {
        m_fillGeometry.setDrawingMode(QSGGeometry::DrawTriangles);
        m_fills.setGeometry(&m_fillGeometry);
        m_fills.setMaterial(&m_fillMaterial);
        m_lineGeometry.setDrawingMode(QSGGeometry::DrawTriangleStrip);
        m_line.setGeometry(&m_lineGeometry);
        m_line.setMaterial(&m_lineMaterial);
        appendChildNode(&m_fills);
        appendChildNode(&m_line);
    }
    ~GeometryPlotNode() override
    {
        // The two child nodes are members, not heap objects a parent may delete, so they leave the
        // tree before their destructors and the base node's run.
        removeChildNode(&m_fills);
        removeChildNode(&m_line);
    }

    void setFrame(const AnalyticsChartPlot::Frame& frame)
    {
        // Two triangles for a rectangle, with no shared vertices: 10 fills make 60. The corner
        // radius plays no part, so corners are square here.
        m_fillGeometry.allocate(int(frame.fills.size()) * 6);
        auto* v = m_fillGeometry.vertexDataAsColoredPoint2D();
        for (const AnalyticsChartPlot::Fill& f : frame.fills) {
            // The material takes premultiplied colours.
            const float a = f.color.alphaF();
            // White at half opacity becomes 128 in all four bytes, since each channel is
            // multiplied by alpha before rounding.
            const auto r = uchar(std::lround(f.color.redF() * a * 255)), g = uchar(std::lround(f.color.greenF() * a * 255)),
                       b = uchar(std::lround(f.color.blueF() * a * 255)), al = uchar(std::lround(a * 255));
            const QRectF& q = f.rect;
            const QPointF corners[6] = {q.topLeft(), q.topRight(), q.bottomLeft(), q.topRight(), q.bottomRight(), q.bottomLeft()};
            for (const QPointF& c : corners)
                (v++)->set(float(c.x()), float(c.y()), r, g, b, al);
        }
        m_fills.markDirty(QSGNode::DirtyGeometry);

        const QList<QPointF> strip = AnalyticsChartGeometry::lineStrip(frame.line, AnalyticsChartPlot::lineWidth);
        m_lineGeometry.allocate(int(strip.size()));
        auto* p = m_lineGeometry.vertexDataAsPoint2D();
        for (const QPointF& s : strip)
            (p++)->set(float(s.x()), float(s.y()));
        m_line.markDirty(QSGNode::DirtyGeometry);
        // The line's colour lives in the material, not in the vertices, so it has its own dirty
        // flag, set only on a real change.
        if (m_lineMaterial.color() != frame.lineColor) {
            m_lineMaterial.setColor(frame.lineColor);
            m_line.markDirty(QSGNode::DirtyMaterial);
        }
    }

private:
    // Each geometry and material is declared before the node that points to it, so it is destroyed
    // after that node.
    QSGGeometry m_fillGeometry;
    QSGVertexColorMaterial m_fillMaterial;
    QSGGeometryNode m_fills;
    QSGGeometry m_lineGeometry;
    QSGFlatColorMaterial m_lineMaterial;
    QSGGeometryNode m_line;
};

} // namespace

AnalyticsChartPlot::AnalyticsChartPlot(QQuickItem* parent) : QQuickItem(parent)
{
    // Without this flag Qt Quick does not call updatePaintNode for the item.
    setFlag(ItemHasContents);
    connect(this, &QQuickItem::widthChanged, this, &AnalyticsChartPlot::changed);
    connect(this, &QQuickItem::heightChanged, this, &AnalyticsChartPlot::changed);
}

void AnalyticsChartPlot::setChart(AnalyticsChartModel* chart)
{
    if (m_chart == chart)
        return;
    // The old chart's signals must stop first: the lambdas read m_chart, which is about to point
    // to another chart or to null.
    disconnect(m_geometryConnection);
    disconnect(m_hoverConnection);
    m_chart = chart;
    m_hovered = chart ? chart->hoveredIndex() : -1;
    if (chart) {
        m_geometryConnection = connect(chart, &AnalyticsChartModel::geometryChanged, this, [this] {
            // riseSeconds notifies through chartChanged, and a new report can change it.
            emit chartChanged();
            changed();
        });
        // Only a new hovered bucket redraws, and only while bars are dimmed does it show.
        m_hoverConnection = connect(chart, &AnalyticsChartModel::hoverChanged, this, [this] {
            const int now = m_chart->hoveredIndex();
            if (now == m_hovered)
                return;
            // Kept current even while dim is 0, so that a later dim fades the right bars without
            // waiting for another hover.
            m_hovered = now;
            if (m_dim > 0)
                changed();
        });
    }
    emit chartChanged();
    changed();
}

void AnalyticsChartPlot::setRise(qreal seconds)
{
    if (m_rise == seconds)
        return;
    // Past the last bar's settling nothing moves: no redraw.
    const bool still = m_rise >= riseSeconds() && seconds >= riseSeconds();
    m_rise = seconds;
    emit riseChanged();
    // A step is skipped just when both its ends lie past the settling time. The step that crosses
    // it redraws, so the resting frame is drawn, and so does a jump back to the start of the rise.
    if (!still)
        changed();
}

qreal AnalyticsChartPlot::riseSeconds() const
{
    return m_chart ? m_chart->geometry().riseSeconds() : 0;
}

void AnalyticsChartPlot::setLineProgress(qreal progress)
{
    if (m_lineProgress == progress)
        return;
    m_lineProgress = progress;
    emit lineProgressChanged();
    changed();
}

void AnalyticsChartPlot::setDim(qreal dim)
{
    if (m_dim == dim)
        return;
    m_dim = dim;
    emit dimChanged();
    changed();
}

void AnalyticsChartPlot::setBarColor(const QColor& c)
{
    if (m_barColor == c)
        return;
    m_barColor = c;
    emit colorsChanged();
    changed();
}

void AnalyticsChartPlot::setInkColor(const QColor& c)
{
    if (m_inkColor == c)
        return;
    m_inkColor = c;
    emit colorsChanged();
    changed();
}

void AnalyticsChartPlot::changed()
{
    update();
}

AnalyticsChartPlot::Frame AnalyticsChartPlot::frame() const
{
    Frame out;
    if (!m_chart)
        return out;
    const AnalyticsChartGeometry& g = m_chart->geometry();
    if (g.width <= 0 || g.height <= 0)
        return out;
    // The grid: three dashed hairlines from the top, dashes of 2 with gaps of 3.
    const QColor grid = withAlpha(m_inkColor, 0.035);
    for (int row = 0; row < 3; ++row) {
        // With a plot height of 100 the hairlines sit at 0, 33 and 66; the floor keeps them on
        // whole coordinates.
        const double y = std::floor(row * g.plotHeight() / 3);
        // A width of 11 gives dashes at 0, 5 and 10, the last cut to 1 so that it stays inside the
        // chart.
        for (double x = 0; x < g.width; x += 5)
            out.fills.append({QRectF(x, y, std::min(2.0, g.width - x), 1), 0, grid});
    }
    // At dim 0.5 this is 1 - 0.5 * 0.55 = 0.725.
    const double faded = 1 - m_dim * (1 - dimmedOpacity);
    for (int i = 0; i < g.count(); ++i) {
        const double rise = g.barRise(i, m_rise);
        const QRectF r = g.barRect(i, rise);
        const auto kind = g.barKind(i);
        QColor c = kind == AnalyticsChartGeometry::BarKind::bar ? withAlpha(m_barColor, 0.9)
                   : withAlpha(m_inkColor, kind == AnalyticsChartGeometry::BarKind::futureStub ? 0.06 : 0.12);
        // With nothing hovered m_hovered is -1, so every bar fades.
        if (i != m_hovered)
            c = withAlpha(c, faded);
        // The radius stays within half the shorter side: a bar 10 wide and 4 high gets 2, and a
        // large one gets 3.
        out.fills.append({r, std::min({r.width() / 2, r.height() / 2, 3.0}), c});
    }
    out.line = AnalyticsChartGeometry::linePortion(g.linePoints(), m_lineProgress);
    out.lineColor = withAlpha(m_inkColor, 0.75);
    return out;
}

// Qt Quick calls this while the GUI thread is held, so frame() may read the model even when a
// separate thread renders. `old` is the node returned last time, or null at first.
QSGNode* AnalyticsChartPlot::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    ++m_paints;
    const bool software = window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (software) {
        // The cast relies on the window keeping one renderer for its life: `old` then came from
        // this same branch.
        auto* node = static_cast<PaintedPlotNode*>(old);
        if (!node)
            node = new PaintedPlotNode(window());
        // Room for the line's width and a bar's overshoot above the plot.
        node->setFrame(frame(), boundingRect().adjusted(-2, -8, 2, 2));
        return node;
    }
    auto* node = static_cast<GeometryPlotNode*>(old);
    if (!node)
        node = new GeometryPlotNode;
    node->setFrame(frame());
    return node;
}

} // namespace tindral
