/*
 * Draws the sign in two layers: this item paints the faint unlit grid from a cached image, and a
 * child item above it paints the lit dots. Setters that change what is lit go through
 * invalidate(), which drops the current frame and calls step(); step() computes the frame for the
 * present moment and asks the child to repaint only if it differs. While the item runs, is
 * visible, sits in a window and has text, the shared beat calls step() too. Dot sprites and the
 * grid image are kept between paints and dropped when the pitch, colour scheme or pixel ratio
 * changes.
 */
#include "DotMatrixItem.h"

#include "platform/ImageBlur.h"
#include "platform/Scheduler.h"

#include <QPainter>
#include <QQuickWindow>
#include <cmath>

namespace tindral {

namespace {

constexpr double unlitOpacity = 0.07;
// The frame's dim and twinkle lists hold bare indices, so their opacity is supplied here at paint
// time.
constexpr double dimOpacity = 0.35;
constexpr double twinkleOpacity = 0.75;

// Holds no frame of its own: its paint calls back into paintLit(). The owner is its parent, so it
// is deleted with it.
class LitLayer : public QQuickPaintedItem {
public:
    LitLayer(DotMatrixItem* owner) : QQuickPaintedItem(owner), m_owner(owner)
    {
        setAntialiasing(true);
        setOpaquePainting(false);
    }
    void paint(QPainter* painter) override { m_owner->paintLit(painter); }

private:
    DotMatrixItem* m_owner;
};

} // namespace

DotMatrixItem::DotMatrixItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    // The time origin and the layer must exist before refreshBitmap(), because that runs step(),
    // which reads the one and sets the opacity of the other.
    m_appearedAt = Scheduler::shared().wallNow();
    m_litLayer = new LitLayer(this);
    setAntialiasing(true);
    setOpaquePainting(false);
    refreshBitmap();
}

DotMatrixItem::~DotMatrixItem()
{
    m_beat.cancel();
}

void DotMatrixItem::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    refreshBitmap();
    emit textChanged();
}

void DotMatrixItem::setEffectName(const QString& name)
{
    // An unknown name falls back to scroll, so it also replaces the effect that was set before.
    const MessageEffect e = messageEffectFromRawValue(name).value_or(MessageEffect::scroll);
    if (e == m_effect)
        return;
    m_effect = e;
    invalidate();
    emit effectChanged();
}

void DotMatrixItem::setSpeedValue(int speed)
{
    const MessageSpeed s = speed == 0 ? MessageSpeed::slow : speed == 2 ? MessageSpeed::fast : MessageSpeed::normal;
    if (s == m_speed)
        return;
    m_speed = s;
    invalidate();
    emit speedChanged();
}

void DotMatrixItem::setPitch(double pitch)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(pitch > 0) || pitch == m_pitch)
        return;
    m_pitch = pitch;
    m_sprites.clear();
    // unlitGrid() compares only the pixel size, so a grid drawn at the old pitch would be reused
    // if it were not dropped here.
    m_grid = {};
    update();
    invalidate();
    emit pitchChanged();
}

void DotMatrixItem::setGlow(bool glow)
{
    if (glow == m_glow)
        return;
    m_glow = glow;
    invalidate();
    emit glowChanged();
}

void DotMatrixItem::setStartedAt(const QDateTime& at)
{
    if (at == m_startedAt)
        return;
    m_startedAt = at;
    invalidate();
    emit startedAtChanged();
}

void DotMatrixItem::setDarkMode(bool dark)
{
    if (dark == m_darkMode)
        return;
    m_darkMode = dark;
    m_sprites.clear();
    // The dot colour is baked into the grid image, whose size stays the same, so it must be
    // dropped by hand.
    m_grid = {};
    update();
    invalidate();
    emit darkModeChanged();
}

void DotMatrixItem::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    updateBeat();
    emit runningChanged();
}

double DotMatrixItem::elapsed() const
{
    // Without a valid start time the clock runs from the item's construction. A start in the
    // future gives negative seconds.
    const QDateTime origin = m_startedAt.isValid() ? m_startedAt : m_appearedAt;
    return origin.msecsTo(Scheduler::shared().wallNow()) / 1000.0;
}

DotMatrixLayout DotMatrixItem::layout() const
{
    return DotMatrixLayout::make(width(), height(), m_pitch);
}

void DotMatrixItem::refreshBitmap()
{
    m_bitmap = DotMatrixBitmap::make(m_text, dotMatrixTextRows);
    invalidate();
    // The beat depends on the bitmap having columns, so text going to or from empty can stop or
    // start it.
    updateBeat();
}

void DotMatrixItem::invalidate()
{
    // Clearing the flag makes step() repaint even when the new frame equals the old one. A glow
    // change needs this, since glow is not part of the frame.
    m_frameValid = false;
    step();
}

void DotMatrixItem::step()
{
    const DotMatrixLayout l = layout();
    DotMatrixFrame next = computeFrame(m_bitmap, m_effect, m_speed, l.columns, l.rows, elapsed(), l.rowOffset);
    // A pulse dims every lit dot alike: the layer's opacity carries it.
    double layerOpacity = 1;
    if (m_effect == MessageEffect::pulse) {
        layerOpacity = next.mainOpacity;
        // With the opacity moved to the layer, two moments of a pulse that light the same dots
        // compare equal, and the early return below skips the repaint.
        next.mainOpacity = 1;
        for (DotMatrixFrame::Coloured& c : next.coloured)
            c.opacity = 1;
    }
    m_litLayer->setOpacity(layerOpacity);
    if (m_frameValid && next == m_frame)
        return;
    m_frame = std::move(next);
    m_frameValid = true;
    m_litLayer->update();
}

void DotMatrixItem::updateBeat()
{
    // An empty text stands still: only the unlit grid shows.
    const bool moving = m_running && isVisible() && window() && m_bitmap.columns > 0;
    // Joins at most once, and steps at once so that the sign does not show an old frame until the
    // next beat.
    if (moving && !m_beat.isActive()) {
        m_beat = AnimationBeat::shared().join(60, this, [this] { step(); });
        step();
    } else if (!moving && m_beat.isActive()) {
        m_beat.cancel();
        m_beat = {};
    }
}

void DotMatrixItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updateBeat();
    // A frame counts dots, not pixels, so a new pixel ratio needs fresh images and repaints but no
    // new frame.
    if (change == ItemDevicePixelRatioHasChanged) {
        m_sprites.clear();
        m_grid = {};
        update();
        m_litLayer->update();
    }
}

void DotMatrixItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        // The layer does not follow the item's size by itself. A mere move changes nothing here.
        m_litLayer->setSize(newGeometry.size());
        m_grid = {};
        update();
        invalidate();
    }
}

QColor DotMatrixItem::primary() const
{
    return m_darkMode ? QColor(Qt::white) : QColor(Qt::black);
}

const QImage& DotMatrixItem::dotSprite(QRgb color, double dpr)
{
    // The cache is keyed by colour alone, so it can hold sprites for only one pixel ratio at a
    // time.
    if (dpr != m_spriteDpr) {
        m_sprites.clear();
        m_spriteDpr = dpr;
    }
    auto it = m_sprites.constFind(color);
    if (it != m_sprites.constEnd())
        return it.value();
    // Rainbow hues are many; keep the cache small.
    if (m_sprites.size() > 512)
        m_sprites.clear();
    const double d = 0.74 * m_pitch * dpr;
    // One clear pixel on each side leaves room for the smoothed edge. At pitch 4 and ratio 2 the
    // dot is 5.92 pixels wide and the sprite 8.
    const int side = int(std::ceil(d)) + 2;
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter p(&sprite);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgb(color));
        p.drawEllipse(QRectF(1, 1, d, d));
    }
    // Set after the drawing, so that the ellipse above is measured in device pixels.
    sprite.setDevicePixelRatio(dpr);
    return m_sprites.insert(color, sprite).value();
}

const QImage& DotMatrixItem::unlitGrid(double dpr)
{
    const QSize size(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (!m_grid.isNull() && m_grid.size() == size)
        return m_grid;
    // At least 1 × 1, because an image with no area is null and cannot be painted on.
    m_grid = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_grid.fill(Qt::transparent);
    m_grid.setDevicePixelRatio(dpr);
    const DotMatrixLayout l = layout();
    const QImage& sprite = dotSprite(primary().rgb(), dpr);
    QPainter p(&m_grid);
    p.setOpacity(unlitOpacity);
    // Subtracting 1 makes up for the sprite's clear border, and rounding puts it on a whole device
    // pixel so that it stays sharp. At ratio 2 a dot at 4.52 gives 9.04 − 1, rounded to 8, so the
    // sprite is drawn at 4.0.
    for (int j = 0; j < l.rows; ++j)
        for (int i = 0; i < l.columns; ++i)
            p.drawImage(QPointF(std::round(l.dotX(i) * dpr - 1) / dpr, std::round(l.dotY(j) * dpr - 1) / dpr), sprite);
    return m_grid;
}

void DotMatrixItem::paint(QPainter* painter)
{
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    painter->drawImage(QPointF(0, 0), unlitGrid(dpr));
}

void DotMatrixItem::paintLit(QPainter* painter)
{
    ++m_paintCount;
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const DotMatrixLayout l = layout();
    // Indices only make sense for the column count they were computed with; on another grid the
    // dots would land in the wrong places.
    if (!m_frameValid || m_frame.columns != l.columns || m_frame.rows != l.rows)
        step();
    const QRgb primaryRgb = primary().rgb();
    const QImage& sprite = dotSprite(primaryRgb, dpr);
    // Turns a frame index back into a grid place: with 100 columns, index 205 is column 5 of row
    // 2.
    auto at = [&](int index) {
        const int i = index % l.columns, j = index / l.columns;
        return QPointF(std::round(l.dotX(i) * dpr - 1) / dpr, std::round(l.dotY(j) * dpr - 1) / dpr);
    };
    auto drawLit = [&](QPainter* p) {
        p->setOpacity(m_frame.mainOpacity);
        for (int index : m_frame.main)
            p->drawImage(at(index), sprite);
        p->setOpacity(dimOpacity);
        for (int index : m_frame.dim)
            p->drawImage(at(index), sprite);
        for (const DotMatrixFrame::Coloured& c : m_frame.coloured) {
            p->setOpacity(c.opacity);
            // Rainbow hues move every frame: their sprites are shared by colours within 4/255.
            const QRgb key = qRgb((qRed(c.color) & ~7) | 4, (qGreen(c.color) & ~7) | 4, (qBlue(c.color) & ~7) | 4);
            // In a rainbow, red values 200 to 207 all become 204. Other effects keep their exact
            // colours.
            p->drawImage(at(c.index), dotSprite(m_effect == MessageEffect::rainbow ? key : c.color, dpr));
        }
        p->setOpacity(1);
    };
    // The halo is painted before the sharp dots so that it lies under them.
    if (m_glow && m_frame.hasLitDots()) {
        QImage layer(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        layer.setDevicePixelRatio(dpr);
        {
            QPainter p(&layer);
            drawLit(&p);
        }
        blurAlpha(layer, 0.9 * m_pitch * dpr);
        {
            QPainter p(&layer);
            // SourceIn keeps the blurred alpha and replaces the colour, so the halo has the
            // primary colour whatever the tints are.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(QRectF(0, 0, width(), height()), primary());
        }
        painter->setOpacity(0.7);
        painter->drawImage(QPointF(0, 0), layer);
        painter->setOpacity(1);
    }
    drawLit(painter);
    // The painter's opacity is back at 1 after drawLit(), so the brush's alpha alone sets the
    // strength. At pitch 4 a twinkle is 2.368 wide, 0.296 in from the square's edge.
    if (!m_frame.twinkles.empty()) {
        // Twinkles: 0.8 of a dot, centred in its square.
        const double d = 0.74 * m_pitch;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        QColor c = primary();
        c.setAlphaF(float(twinkleOpacity));
        painter->setBrush(c);
        for (int index : m_frame.twinkles) {
            const int i = index % l.columns, j = index / l.columns;
            painter->drawEllipse(QRectF(l.dotX(i) + 0.1 * d, l.dotY(j) + 0.1 * d, 0.8 * d, 0.8 * d));
        }
    }
    emit painted();
}

} // namespace tindral
