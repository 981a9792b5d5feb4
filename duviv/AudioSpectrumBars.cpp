#include "AudioSpectrumBars.h"

#include "AudioSpectrum.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSGTextureMaterial>
#include <algorithm>
#include <cmath>
#include <memory>

namespace tindral {

namespace {

int columnPixels(double dpr)
{
    return std::max(1, int(std::lround(AudioSpectrum::kBarWidth * dpr)));
}

// Where bar `index` starts in the item, in device pixels.
int barPixels(int index, double dpr)
{
    return int(std::lround(index * AudioSpectrum::kBarPitch * dpr));
}

// Where bar `index`, showing the strip's cell `source`, stands in the item, in points.
QRectF barTarget(int index, const QRect& source, double dpr)
{
    return QRectF(barPixels(index, dpr) / dpr, 0, source.width() / dpr, source.height() / dpr);
}

// What both kinds of node keep: the strip they were made for and the cells they show.
struct StripState {
    QColor color;
    double dpr = 0;
    double height = 0;
    QList<int> cells;
    bool madeFor(const QColor& c, double d, double h) const { return color == c && dpr == d && height == h; }
};

// The software renderer's node: paints the four cells straight from the strip with the
// renderer's painter, inside the region the window redraws and within its bounds.
class PaintedBarsNode : public QSGRenderNode {
public:
    explicit PaintedBarsNode(QQuickWindow* window) : m_window(window) {}

    StripState state;
    QImage strip;
    QRectF bounds;

    void render(const RenderState* renderState) override
    {
        auto* painter = static_cast<QPainter*>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter || strip.isNull())
            return;
        // The clip is in window coordinates: set it before the node's transform.
        if (const QRegion* clip = renderState->clipRegion(); clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        const double dpr = state.dpr;
        for (qsizetype i = 0; i < state.cells.size(); ++i) {
            const QRect source = AudioSpectrumBars::cellRect(state.cells.at(i), state.height, dpr);
            const QRectF target = barTarget(int(i), source, dpr);
            painter->drawImage(target, strip, source);
        }
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return bounds; }

private:
    QQuickWindow* m_window;
};

// The other renderers' node: the strip as one texture, and the four cells as four textured
// rectangles of one geometry; a frame changes where they sample it.
class TexturedBarsNode : public QSGGeometryNode {
public:
    TexturedBarsNode() : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 6 * AudioSpectrum::kBarCount)
    {
        m_geometry.setDrawingMode(QSGGeometry::DrawTriangles);
        setGeometry(&m_geometry);
        m_material.setFiltering(QSGTexture::Linear);
        m_opaque.setFiltering(QSGTexture::Linear);
        setMaterial(&m_material);
        setOpaqueMaterial(&m_opaque);
    }

    StripState state;

    void setStrip(std::unique_ptr<QSGTexture> texture)
    {
        m_texture = std::move(texture);
        m_material.setTexture(m_texture.get());
        m_opaque.setTexture(m_texture.get());
        markDirty(QSGNode::DirtyMaterial);
    }

    void placeCells()
    {
        const double dpr = state.dpr;
        const QRectF whole = m_texture ? m_texture->normalizedTextureSubRect() : QRectF(0, 0, 1, 1);
        const QSizeF size = m_texture ? QSizeF(m_texture->textureSize()) : QSizeF(1, 1);
        const int count = std::min<int>(int(state.cells.size()), AudioSpectrum::kBarCount);
        QSGGeometry::TexturedPoint2D* v = m_geometry.vertexDataAsTexturedPoint2D();
        for (int i = 0; i < AudioSpectrum::kBarCount; ++i, v += 6) {
            if (i >= count) {
                for (int k = 0; k < 6; ++k)
                    v[k].set(0, 0, 0, 0);
                continue;
            }
            const QRect source = AudioSpectrumBars::cellRect(state.cells.at(i), state.height, dpr);
            const QRectF target = barTarget(i, source, dpr);
            const double u0 = whole.x() + whole.width() * source.x() / size.width();
            const double u1 = whole.x() + whole.width() * (source.x() + source.width()) / size.width();
            const double v0 = whole.y();
            const double v1 = whole.y() + whole.height() * source.height() / size.height();
            const float x0 = float(target.left()), x1 = float(target.right());
            const float y0 = float(target.top()), y1 = float(target.bottom());
            v[0].set(x0, y0, float(u0), float(v0));
            v[1].set(x1, y0, float(u1), float(v0));
            v[2].set(x0, y1, float(u0), float(v1));
            v[3].set(x1, y0, float(u1), float(v0));
            v[4].set(x1, y1, float(u1), float(v1));
            v[5].set(x0, y1, float(u0), float(v1));
        }
        markDirty(QSGNode::DirtyGeometry);
    }

private:
    QSGGeometry m_geometry;
    QSGTextureMaterial m_material;
    QSGOpaqueTextureMaterial m_opaque;
    std::unique_ptr<QSGTexture> m_texture;
};

} // namespace

AudioSpectrumBars::AudioSpectrumBars(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    connect(this, &QQuickItem::windowChanged, this, [this] {
        m_stripDirty = true;
        refreshCells();
        update();
    });
}

void AudioSpectrumBars::setSpectrum(AudioSpectrum* spectrum)
{
    if (spectrum == m_spectrum)
        return;
    if (m_spectrum)
        disconnect(m_spectrum, nullptr, this, nullptr);
    m_spectrum = spectrum;
    if (m_spectrum) {
        connect(m_spectrum, &AudioSpectrum::scalesChanged, this, &AudioSpectrumBars::refreshCells);
        connect(m_spectrum, &AudioSpectrum::colorChanged, this, [this] {
            m_stripDirty = true;
            update();
        });
    }
    emit spectrumChanged();
    m_stripDirty = true;
    refreshCells();
    update();
}

QRectF AudioSpectrumBars::barRect(int index, double scale, double height)
{
    const double h = height * std::clamp(scale, 0.0, 1.0);
    return QRectF(index * AudioSpectrum::kBarPitch, (height - h) / 2, AudioSpectrum::kBarWidth, h);
}

int AudioSpectrumBars::cellCount(double height, double dpr)
{
    return int(std::ceil(std::max(0.0, height) * dpr * kStepsPerPixel)) + 1;
}

int AudioSpectrumBars::cellFor(double scale, double height, double dpr)
{
    if (!std::isfinite(scale))
        scale = 0;
    const double steps = std::clamp(scale, 0.0, 1.0) * std::max(0.0, height) * dpr * kStepsPerPixel;
    return std::clamp(int(std::lround(steps)), 0, cellCount(height, dpr) - 1);
}

double AudioSpectrumBars::cellScale(int cell, double height, double dpr)
{
    const double full = height * dpr * kStepsPerPixel;
    return full > 0 ? std::min(1.0, cell / full) : 0;
}

QRect AudioSpectrumBars::cellRect(int cell, double height, double dpr)
{
    const int w = columnPixels(dpr);
    return QRect(cell * (w + 1), 0, w, std::max(1, int(std::ceil(height * dpr))));
}

QImage AudioSpectrumBars::strip(const QColor& color, double height, double dpr)
{
    const int cells = cellCount(height, dpr);
    const QRect last = cellRect(cells - 1, height, dpr);
    QImage image(last.right() + 2, last.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor top = color.lighter(120);
    const double width = columnPixels(dpr);
    for (int k = 0; k < cells; ++k) {
        const double scale = cellScale(k, height, dpr);
        const QRectF bar = barRect(0, scale, height * dpr);
        if (bar.height() <= 0)
            continue;
        const QRectF r(cellRect(k, height, dpr).x(), bar.y(), width, bar.height());
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, top);
        fill.setColorAt(1, color);
        painter.setBrush(fill);
        // The full-height bar's rounded ends, squeezed with it (radius 1 point across,
        // `scale` points up and down).
        painter.drawRoundedRect(r, width / 2, std::min(r.height() / 2, dpr * scale));
    }
    return image;
}

double AudioSpectrumBars::devicePixelRatio() const
{
    return window() ? window()->effectiveDevicePixelRatio() : 1.0;
}

void AudioSpectrumBars::refreshCells()
{
    // In place, from the meter's own list: a frame allocates nothing, and one whose
    // heights fall in the cells shown asks for no drawing.
    if (!m_spectrum) {
        if (m_cells.isEmpty())
            return;
        m_cells.clear();
        update();
        return;
    }
    const double dpr = devicePixelRatio();
    const double h = height();
    const QList<qreal>& scales = m_spectrum->shownScales();
    bool changed = m_cells.size() != scales.size();
    if (changed)
        m_cells.resize(scales.size());
    for (qsizetype i = 0; i < scales.size(); ++i) {
        const int cell = cellFor(scales.at(i), h, dpr);
        if (m_cells.at(i) != cell) {
            m_cells[i] = cell;
            changed = true;
        }
    }
    if (changed)
        update();
}

void AudioSpectrumBars::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.height() != oldGeometry.height()) {
        m_stripDirty = true;
        refreshCells();
    }
    update();
}

QSGNode* AudioSpectrumBars::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    QQuickWindow* w = window();
    if (!m_spectrum || !w || height() <= 0 || m_cells.isEmpty()) {
        delete old;
        return nullptr;
    }
    // One node draws the four bars from the strip, made again only when the colour, the
    // height or the pixel ratio changes: a frame makes no image and uploads nothing.
    const double dpr = devicePixelRatio();
    const QColor color = m_spectrum->color();
    const bool remake = m_stripDirty;
    m_stripDirty = false;
    if (w->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        auto* node = static_cast<PaintedBarsNode*>(old);
        if (!node)
            node = new PaintedBarsNode(w);
        if (remake || node->strip.isNull() || !node->state.madeFor(color, dpr, height())) {
            node->strip = strip(color, height(), dpr);
            ++m_imagesMade;
            node->state = {color, dpr, height(), {}};
        }
        if (node->state.cells == m_cells)
            return node;
        node->state.cells = m_cells;
        const QRect cell = cellRect(0, height(), dpr);
        node->bounds = QRectF(0, 0, (barPixels(int(m_cells.size()) - 1, dpr) + cell.width()) / dpr, cell.height() / dpr);
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }
    auto* node = static_cast<TexturedBarsNode*>(old);
    if (!node)
        node = new TexturedBarsNode;
    if (remake || !node->state.madeFor(color, dpr, height())) {
        node->setStrip(std::unique_ptr<QSGTexture>(w->createTextureFromImage(strip(color, height(), dpr))));
        ++m_imagesMade;
        node->state = {color, dpr, height(), {}};
    }
    if (node->state.cells == m_cells)
        return node;
    node->state.cells = m_cells;
    node->placeCells();
    return node;
}

} // namespace tindral
