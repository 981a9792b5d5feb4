#include "AudioSpectrumBars.h"

#include "AudioSpectrum.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace tindral {

namespace {

// The bars' node: the strip, and one image node showing the four bars copied from it
// side by side. Released with the node tree, on the thread that renders it.
class BarsNode : public QSGNode {
public:
    QImage strip;
    QColor color;
    double dpr = 0;
    double height = 0;
    QList<int> cells;   // the cells the image shows
    QSGImageNode* bars = nullptr;
    std::unique_ptr<QSGTexture> texture;
};

int columnPixels(double dpr)
{
    return std::max(1, int(std::lround(AudioSpectrum::kBarWidth * dpr)));
}

// Where bar `index` starts in the bars' image, in device pixels.
int barPixels(int index, double dpr)
{
    return int(std::lround(index * AudioSpectrum::kBarPitch * dpr));
}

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
    auto* root = static_cast<BarsNode*>(old);
    QQuickWindow* w = window();
    if (!m_spectrum || !w || height() <= 0 || m_cells.isEmpty()) {
        delete root;
        return nullptr;
    }
    const double dpr = devicePixelRatio();
    const QColor color = m_spectrum->color();
    if (!root)
        root = new BarsNode;
    if (m_stripDirty || root->strip.isNull() || root->color != color || root->dpr != dpr || root->height != height()) {
        root->strip = strip(color, height(), dpr);
        root->color = color;
        root->dpr = dpr;
        root->height = height();
        root->cells.clear();
        m_stripDirty = false;
    }
    if (root->cells == m_cells)
        return root;
    // One image of all the bars, so that a frame changes one rectangle of the window.
    const QRect cell = cellRect(0, height(), dpr);
    QImage image(barPixels(int(m_cells.size()) - 1, dpr) + cell.width(), cell.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const int rowBytes = cell.width() * 4;
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        const int from = cellRect(m_cells.at(i), height(), dpr).x();
        const int to = barPixels(int(i), dpr);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y) + to * 4, root->strip.constScanLine(y) + from * 4, size_t(rowBytes));
    }
    std::unique_ptr<QSGTexture> texture(w->createTextureFromImage(image));
    if (!root->bars) {
        root->bars = w->createImageNode();
        root->bars->setFiltering(QSGTexture::Linear);
        root->appendChildNode(root->bars);
    }
    root->bars->setTexture(texture.get());
    root->texture = std::move(texture);
    const QRectF target(0, 0, image.width() / dpr, image.height() / dpr);
    if (root->bars->rect() != target)
        root->bars->setRect(target);
    const QRectF source(QPointF(0, 0), QSizeF(image.size()));
    if (root->bars->sourceRect() != source)
        root->bars->setSourceRect(source);
    // Marked as a change of its area as well: the software renderer's image node does not
    // do so for every change of what it shows (a new source rectangle, for one), and would
    // then not draw it.
    root->bars->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    root->cells = m_cells;
    return root;
}

} // namespace tindral
