#include "WeatherSkyItem.h"
#include "WeatherSkyParts.h"

#include "platform/ReduceMotion.h"
#include "platform/Scheduler.h"

#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QSGImageNode>
#include <cmath>
#include <cstring>

namespace tindral {

WeatherSkyItem::WeatherSkyItem(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    connect(&ReduceMotion::shared(), &ReduceMotion::changed, this, [this] {
        updateTicking();
        redraw();
    });
}

WeatherSkyItem::~WeatherSkyItem()
{
    m_tick.cancel();
}

void WeatherSkyItem::setSceneName(const QString& name)
{
    const WeatherScene scene = weatherScene(name).value_or(WeatherScene::partlyCloudy);
    if (scene == m_scene)
        return;
    m_scene = scene;
    emit sceneChanged();
    updateTicking();
    redraw();
}

void WeatherSkyItem::setIsDay(bool day)
{
    if (day == m_isDay)
        return;
    m_isDay = day;
    emit sceneChanged();
    updateTicking();
    redraw();
}

void WeatherSkyItem::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged();
    updateTicking();
}

QString WeatherSkyItem::skyKey() const
{
    return weatherSceneName(m_scene) + QLatin1Char('-') + (m_isDay ? QStringLiteral("true") : QStringLiteral("false"));
}

void WeatherSkyItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        disconnect(m_synchronizing);
        disconnect(m_invalidated);
        m_root = nullptr;
        m_framePending = false;
        if (value.window) {
            m_synchronizing = connect(value.window, &QQuickWindow::beforeSynchronizing, this, [this] {
                if (m_framePending && m_root) {
                    m_framePending = false;
                    updateTiles(m_root);
                }
            }, Qt::DirectConnection);
            m_invalidated = connect(value.window, &QQuickWindow::sceneGraphInvalidated, this, [this] {
                m_root = nullptr;
                m_tiles.clear();
            }, Qt::DirectConnection);
        }
        // Out of its window its pictures go with it; the nodes went with the old window. A
        // sky on its way is dropped as it comes.
        ++m_buildGeneration;
        m_building = false;
        m_cache.clear();
        m_falling.clear();
        m_frame = QImage();
        m_next = QImage();
        m_sky = QImage();
        m_tiles.clear();
        m_layout.clear();
        m_layoutChanged = true;
        m_allPending = true;
        if (value.window)
            redraw();
    }
    if (change == ItemVisibleHasChanged && isVisible())
        redraw();   // it may have missed steps while hidden
    if (change == ItemVisibleHasChanged || change == ItemSceneChange || change == ItemOpacityHasChanged)
        updateTicking();
}

void WeatherSkyItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        redraw();
}

void WeatherSkyItem::updateTicking()
{
    // Motion only while the picture can be seen: a shown item in a window, not faded out,
    // and motion not reduced.
    const bool wanted = m_running && isVisible() && window() && opacity() > 0 && !ReduceMotion::shared().enabled();
    const double rate = wanted ? weathersky::frameRate(m_scene, m_isDay) : 0;
    if (rate == m_tickRate && wanted == m_tick.isActive())
        return;
    m_tick.cancel();
    m_tick = {};
    m_tickRate = rate;
    if (wanted)
        m_tick = weatherbeat::join(rate, this, [this] { step(); });
}

void WeatherSkyItem::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    emit sceneChanged();
    redraw();
}

double WeatherSkyItem::timeNow() const
{
    return ReduceMotion::shared().enabled() ? 0.0 : weathersky::animationTime(Scheduler::shared().wallNow());
}

void WeatherSkyItem::paint(QPainter* painter)
{
    m_cache.draw(*painter, m_scene, m_isDay, QSizeF(width(), height()), timeNow(), m_cornerRadius);
}

void WeatherSkyItem::redraw()
{
    if (!window() || !isVisible())
        return;
    m_frame = QImage();   // the next step's picture is taken whole
    step();
}

void WeatherSkyItem::step()
{
    if (!window() || width() <= 0 || height() <= 0)
        return;
    const double dpr = std::max(1.0, window()->effectiveDevicePixelRatio());
    const double t = timeNow();
    const QSizeF size(width(), height());
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (m_next.size() != pixels || m_next.devicePixelRatio() != dpr) {
        m_next = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_next.setDevicePixelRatio(dpr);
    }
    if (!m_cache.holds(m_scene, m_isDay, size, dpr, m_cornerRadius)) {
        // Its pictures are made on a worker: until then no picture at all, not one of another
        // size or of the sky it showed before.
        buildSky(size, dpr);
        if (m_root || !m_frame.isNull()) {
            m_frame = QImage();
            update();
        }
        return;
    }
    if (!weathersky::hasFalling(m_scene)) {
        m_sky = QImage();
        m_falling.clear();
        // The gradient covers the whole picture and the corners are cut from it, so nothing
        // of the last picture drawn here shows through.
        ++m_skyDraws;
        QPainter p(&m_next);
        m_cache.draw(p, m_scene, m_isDay, size, t, m_cornerRadius);
    } else {
        // The sky behind what falls is drawn at its own rate (and for the storm's flashes)
        // and kept; each step copies it and lays the falling pieces over it.
        const qint64 slot = qint64(std::floor(t * weathersky::skyRate(m_scene, m_isDay) + 0.01));
        // A flash is shorter than a step: one that came and went since the last step is
        // shown at this one, drawn as it was.
        double skyTime = t;
        int flash = 0;
        if (m_scene == WeatherScene::storm) {
            flash = weathersky::lightningFlash(t);
            const double cycle = std::floor(t / 7) * 7;
            for (double start : {cycle, cycle + 0.14}) {
                if (flash == 0 && m_lastStep >= 0 && m_lastStep < start && start <= t) {
                    skyTime = start + 0.03;
                    flash = weathersky::lightningFlash(skyTime);
                }
            }
        }
        m_lastStep = t;
        if (m_sky.size() != pixels || m_sky.devicePixelRatio() != dpr || m_frame.isNull() || slot != m_skySlot ||
            flash != m_flash) {
            m_skySlot = slot;
            m_flash = flash;
            if (m_sky.size() != pixels || m_sky.devicePixelRatio() != dpr) {
                m_sky = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
                m_sky.setDevicePixelRatio(dpr);
            }
            ++m_skyDraws;
            QPainter p(&m_sky);
            m_cache.draw(p, m_scene, m_isDay, size, skyTime, m_cornerRadius, false);
        }
        m_falling.prepare(m_scene, size, dpr, m_cornerRadius);
        std::memcpy(m_next.bits(), m_sky.constBits(), size_t(m_sky.sizeInBytes()));
        m_falling.blend(m_next, t);
    }
    const bool whole = weathersky::hasFalling(m_scene);
    const int corner = int(std::ceil(std::min(m_cornerRadius, std::min(width(), height()) / 2) * dpr));
    if (m_frame.size() != m_next.size() || m_frame.devicePixelRatio() != dpr || whole != m_wholeLayout ||
        corner != m_layoutCorner) {
        std::swap(m_frame, m_next);
        m_wholeLayout = whole;
        m_layoutCorner = corner;
        m_layout = tileLayout(pixels, corner, whole);
        m_layoutChanged = true;
        m_allPending = true;
        m_pending.clear();
        m_changedTiles = int(m_layout.size());
        present();
        return;
    }
    if (whole) {
        // What falls moves all over the picture: every piece changed.
        std::swap(m_frame, m_next);
        m_allPending = true;
        m_pending.clear();
        m_changedTiles = int(m_layout.size());
        present();
        return;
    }
    // Only the tiles whose pixels changed go to the scene graph: the rest of the card is
    // neither repainted nor sent to the display.
    int changed = 0;
    for (int i = 0; i < int(m_layout.size()); ++i) {
        const QRect& r = m_layout[size_t(i)];
        bool same = true;
        for (int row = r.top(); row <= r.bottom() && same; ++row) {
            same = std::memcmp(m_frame.constScanLine(row) + r.x() * 4, m_next.constScanLine(row) + r.x() * 4,
                               size_t(r.width()) * 4) == 0;
        }
        if (!same) {
            ++changed;
            if (!m_allPending)
                m_pending.push_back(i);
        }
    }
    m_changedTiles = changed;
    if (changed == 0)
        return;   // nothing moved by a pixel: no frame
    std::swap(m_frame, m_next);
    present();
}

void WeatherSkyItem::buildSky(const QSizeF& size, double dpr)
{
    const weathersky::CachedSky::For wanted{m_scene, m_isDay, size, dpr, m_cornerRadius};
    if (m_building && m_buildFor == wanted)
        return;
    m_building = true;
    m_buildFor = wanted;
    const quint64 generation = ++m_buildGeneration;
    struct Built {
        weathersky::CachedSky sky;
        weathersky::FallingLayer falling;
    };
    auto built = std::make_shared<Built>();
    const WeatherScene scene = m_scene;
    // The sun's rays at the time they are likely shown first (they change every 0.8 s).
    const double t = timeNow();
    Scheduler::shared().background(
        [built, wanted, t] {
            built->sky.build(wanted.scene, wanted.isDay, wanted.size, wanted.dpr, wanted.cornerRadius, t);
            if (weathersky::hasFalling(wanted.scene))
                built->falling.prepare(wanted.scene, wanted.size, wanted.dpr, wanted.cornerRadius);
        },
        [self = QPointer<WeatherSkyItem>(this), built, generation, scene] {
            if (!self || generation != self->m_buildGeneration)
                return;
            self->m_building = false;
            self->m_cache = std::move(built->sky);
            if (weathersky::hasFalling(scene))
                self->m_falling = std::move(built->falling);
            ++self->m_skiesBuilt;
            self->redraw();
        });
}

std::vector<QRect> WeatherSkyItem::tileLayout(const QSize& pixels, int corner, bool whole)
{
    // Squares of kTile, or, where everything changes at each step anyway, rows of kTile as
    // wide as the picture (fewer pieces for the renderer to track) with the corners' squares
    // cut off them, so that every piece but those goes as an opaque picture.
    std::vector<QRect> layout;
    for (int y = 0; y < pixels.height(); y += kTile) {
        const int rows = std::min(kTile, pixels.height() - y);
        if (!whole) {
            for (int x = 0; x < pixels.width(); x += kTile)
                layout.emplace_back(x, y, std::min(kTile, pixels.width() - x), rows);
            continue;
        }
        const bool cut = corner > 0 && (y < corner || y + rows > pixels.height() - corner) && 2 * corner < pixels.width();
        if (!cut) {
            layout.emplace_back(0, y, pixels.width(), rows);
            continue;
        }
        layout.emplace_back(0, y, corner, rows);
        layout.emplace_back(corner, y, pixels.width() - 2 * corner, rows);
        layout.emplace_back(pixels.width() - corner, y, corner, rows);
    }
    return layout;
}

void WeatherSkyItem::present()
{
    // Once its node is made, a new picture goes to it as the window synchronizes, without
    // marking the item dirty: a window with a dirty item delivers the pointer's hover again
    // through all its items at each frame, though a picture moving moves no item.
    if (m_root && window()) {
        m_framePending = true;
        window()->update();
    } else {
        update();
    }
}

void WeatherSkyItem::releaseResources()
{
    m_root = nullptr;
    m_tiles.clear();
    m_layoutChanged = true;
}

QSGNode* WeatherSkyItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    m_framePending = false;
    if (m_frame.isNull() || !window()) {
        delete old;
        m_root = nullptr;
        m_tiles.clear();
        return nullptr;
    }
    if (!old)
        m_tiles.clear();
    m_root = updateTiles(old);
    return m_root;
}

QImage WeatherSkyItem::tilePicture(const QImage& frame, const QRect& r, bool opaque)
{
    // The texture keeps the picture it is given and copies it only when it uploads, on the
    // render thread, after the window has synchronized: by then later steps may have drawn
    // into this buffer again (the two swap) or let it go. The tile reads the frame's pixels in
    // place and holds a reference to them until the texture lets it go, so that drawing into
    // the buffer meanwhile takes a copy of its own (a detach) and nothing the tile reads is
    // changed or freed; once uploaded, the buffer is the step's alone again.
    auto* held = new QImage(frame);
    return QImage(held->constBits() + qsizetype(r.y()) * held->bytesPerLine() + r.x() * 4, r.width(), r.height(),
                  held->bytesPerLine(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied,
                  [](void* kept) { delete static_cast<QImage*>(kept); }, held);
}

QSGNode* WeatherSkyItem::updateTiles(QSGNode* old)
{
    const double dpr = m_frame.devicePixelRatio();
    // The corners' squares, where the picture is cut and so see-through: a tile outside them
    // goes as an opaque picture, which the renderer copies without painting anything under it.
    const int corner = m_layoutCorner;
    const QRect picture = m_frame.rect();
    const std::array<QRect, 4> corners = {QRect(0, 0, corner, corner),
                                          QRect(picture.width() - corner, 0, corner, corner),
                                          QRect(0, picture.height() - corner, corner, corner),
                                          QRect(picture.width() - corner, picture.height() - corner, corner, corner)};
    auto tileImage = [&](const QRect& r) {
        bool opaque = true;
        for (const QRect& square : corners)
            opaque = opaque && (corner <= 0 || !r.intersects(square));
        return tilePicture(m_frame, r, opaque);
    };
    auto place = [&](QSGImageNode* node, const QRect& r) {
        node->setTexture(window()->createTextureFromImage(tileImage(r)));
        node->setRect(QRectF(r.x() / dpr, r.y() / dpr, r.width() / dpr, r.height() / dpr));
        node->setSourceRect(QRectF(0, 0, r.width(), r.height()));
    };
    QSGNode* root = old;
    if (!root || m_layoutChanged || m_tiles.size() != m_layout.size()) {
        if (!root)
            root = new QSGNode;
        while (QSGNode* child = root->firstChild()) {
            root->removeChildNode(child);
            delete child;
        }
        m_tiles.clear();
        for (size_t i = 0; i < m_layout.size(); ++i) {
            QSGImageNode* node = window()->createImageNode();
            node->setOwnsTexture(true);
            node->setFiltering(QSGTexture::Nearest);
            root->appendChildNode(node);
            m_tiles.push_back(node);
        }
        m_layoutChanged = false;
        m_allPending = true;
    }
    if (m_allPending) {
        for (size_t i = 0; i < m_layout.size(); ++i)
            place(m_tiles[i], m_layout[i]);
    } else {
        for (int i : m_pending)
            place(m_tiles[size_t(i)], m_layout[size_t(i)]);
    }
    m_pending.clear();
    m_allPending = false;
    return root;
}

} // namespace tindral
