#include "DotMeter.h"

#include "platform/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>

namespace tindral {

DotMeter::DotMeter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
    setAcceptedMouseButtons(Qt::LeftButton);
}

DotMeter::~DotMeter()
{
    m_beat.cancel();
}

void DotMeter::setFill(double fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    emit fillChanged();
    update();
}

void DotMeter::setColumns(int columns)
{
    columns = std::max(columns, 1);
    if (columns == m_columns)
        return;
    m_columns = columns;
    emit shapeChanged();
    update();
}

void DotMeter::setRows(int rows)
{
    rows = std::max(rows, 1);
    if (rows == m_rows)
        return;
    m_rows = rows;
    emit shapeChanged();
    update();
}

void DotMeter::setTint(const QColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    emit tintChanged();
    update();
}

void DotMeter::setTrackColor(const QColor& color)
{
    if (color == m_trackColor)
        return;
    m_trackColor = color;
    emit tintChanged();
    update();
}

void DotMeter::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged();
    updateBeat();
    update();
}

DotMeterGrid DotMeter::grid() const
{
    return dotMeterGrid(m_columns, m_rows, width(), height());
}

double DotMeter::shimmerClock()
{
    static const QDateTime origin(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return origin.msecsTo(Scheduler::shared().wallNow()) / 1000.0;
}

DotMeterPicture DotMeter::picture() const
{
    return dotMeterPicture(grid(), m_fill, m_playing, m_playing ? shimmerClock() : 0.0);
}

namespace {

// The tracks' pictures lately drawn, shared by the meters of the same size and colour (the
// page's eight tiles draw theirs once between them). Meters paint on their window's render
// thread: the list is locked.
std::mutex tracksLock;
QList<QPair<DotMeter::TracksKey, QImage>> recentTracks;
int tracksDrawnInAll = 0;
constexpr int kRecentTracks = 4;

} // namespace

int DotMeter::tracksPicturesDrawn()
{
    std::lock_guard lock(tracksLock);
    return tracksDrawnInAll;
}

QImage DotMeter::tracksPicture(const TracksKey& key, const DotMeterGrid& g)
{
    {
        std::lock_guard lock(tracksLock);
        for (const auto& [known, image] : std::as_const(recentTracks))
            if (known == key)
                return image;
    }
    QImage tracks(key.pixels, QImage::Format_ARGB32_Premultiplied);
    tracks.setDevicePixelRatio(key.dpr);
    tracks.fill(Qt::transparent);
    QPainter tp(&tracks);
    tp.setRenderHint(QPainter::Antialiasing);
    tp.setPen(Qt::NoPen);
    // Every track in one path, filled once.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const double r = g.dot / 2;
    for (int i = 0; i < g.total; ++i)
        path.addEllipse(g.centre(i), r, r);
    QColor track = m_trackColor;
    track.setAlphaF(track.alphaF() * 0.08f);
    tp.fillPath(path, track);
    tp.end();
    std::lock_guard lock(tracksLock);
    ++tracksDrawnInAll;
    recentTracks.prepend({key, tracks});
    if (recentTracks.size() > kRecentTracks)
        recentTracks.removeLast();
    return tracks;
}

void DotMeter::paint(QPainter* painter)
{
    const DotMeterGrid g = grid();
    if (!(g.cell > 0))
        return;
    const DotMeterPicture p = picture();
    const qreal dpr = std::max<qreal>(1, painter->device()->devicePixelRatioF());
    // Every dot's track is drawn once into a picture of its own, for the meter's size and
    // colour, and only its part under the dots not fully lit is laid down at each frame: the
    // level stepping dot by dot while it animates draws no track again. Those dots are the last
    // ones (from a place in a row to the end of it, then every row below), and a dot keeps
    // within its cell with a margin of 0.15 of a cell on each side, so the part is cut on the
    // cells' edges rounded to device pixels and copied pixel for pixel.
    const QSize pixels = (QSizeF(width(), height()) * dpr).toSize();
    const TracksKey key{pixels, dpr, m_trackColor.rgba(), g.cell, g.dot, g.x0, g.y0, g.total};
    if (!(key == m_tracksKey) || m_tracks.isNull()) {
        m_tracksKey = key;
        m_tracks = tracksPicture(key, g);
    }
    if (!p.tracks.isEmpty()) {
        const int first = int(g.total - p.tracks.size());
        const int row = first / g.columns;
        const int column = first % g.columns;
        const auto edge = [dpr](double at) { return int(std::lround(at * dpr)); };
        const int rowTop = row == 0 ? 0 : edge(g.y0 + row * g.cell);
        const int rowBottom = row + 1 >= g.rows ? pixels.height() : edge(g.y0 + (row + 1) * g.cell);
        const int left = column == 0 ? 0 : edge(g.x0 + column * g.cell);
        const auto lay = [&](const QRect& part) {
            if (part.isEmpty())
                return;
            painter->drawImage(QRectF(part.x() / dpr, part.y() / dpr, part.width() / dpr, part.height() / dpr),
                               m_tracks, QRectF(part));
        };
        lay(QRect(QPoint(left, rowTop), QPoint(pixels.width() - 1, rowBottom - 1)));
        lay(QRect(QPoint(0, rowBottom), QPoint(pixels.width() - 1, pixels.height() - 1)));
    }
    // Each lit dot is a disc of the tint drawn once per size, laid down at its brightness.
    for (const DotMeterDot& d : p.lit) {
        const QImage& disc = litDisc(d.diameter, dpr);
        painter->setOpacity(std::clamp(d.opacity, 0.0, 1.0));
        const double r = d.diameter / 2;
        const QPointF corner(d.centre.x() - r - 1, d.centre.y() - r - 1);
        painter->drawImage(QRectF(corner, QSizeF(d.diameter + 2, d.diameter + 2)), disc);
    }
    painter->setOpacity(1);
}

const QImage& DotMeter::litDisc(double diameter, qreal dpr)
{
    if (m_discTint != m_tint.rgba() || m_discDpr != dpr) {
        m_discs.clear();
        m_discTint = m_tint.rgba();
        m_discDpr = dpr;
    }
    const qint64 key = qRound64(diameter * 64);
    auto it = m_discs.find(key);
    if (it != m_discs.end())
        return *it;
    // One point of margin around the disc for its soft edge; the centre falls between pixels
    // as it does on the item.
    const QSize pixels = (QSizeF(diameter + 2, diameter + 2) * dpr).toSize();
    QImage disc(pixels, QImage::Format_ARGB32_Premultiplied);
    disc.setDevicePixelRatio(dpr);
    disc.fill(Qt::transparent);
    QPainter dp(&disc);
    dp.setRenderHint(QPainter::Antialiasing);
    dp.setPen(Qt::NoPen);
    dp.setBrush(m_tint);
    dp.drawEllipse(QPointF(diameter / 2 + 1, diameter / 2 + 1), diameter / 2, diameter / 2);
    dp.end();
    return *m_discs.insert(key, disc);
}

void DotMeter::report(const QPointF& position)
{
    if (const auto value = dotMeterLevelAt(grid(), position.x(), position.y()))
        emit levelSet(*value);
}

void DotMeter::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    forceActiveFocus(Qt::MouseFocusReason);
    setPressed(true);
    report(event->position());
}

void DotMeter::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    report(event->position());
}

void DotMeter::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    setPressed(false);
}

void DotMeter::keyPressEvent(QKeyEvent* event)
{
    const int dots = std::max(1, m_columns * m_rows);
    const int at = int(std::lround(std::clamp(m_fill, 0.0, 1.0) * dots));
    int to = at;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: to = std::max(0, at - 1); break;
    case Qt::Key_Right:
    case Qt::Key_Up: to = std::min(dots, at + 1); break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = dots; break;
    default: event->ignore(); return;
    }
    event->accept();
    emit levelSet(double(to) / dots);
}

void DotMeter::mouseUngrabEvent()
{
    setPressed(false);
}

void DotMeter::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    emit pressedChanged();
}

void DotMeter::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updateBeat();
}

void DotMeter::updateBeat()
{
    const bool shimmer = m_playing && isVisible() && window();
    if (shimmer == m_beat.isActive())
        return;
    if (shimmer) {
        m_beat = AnimationBeat::shared().join(kShimmerRate, this, [this] { update(); });
    } else {
        m_beat.cancel();
        m_beat = {};
    }
    emit shimmeringChanged();
}

} // namespace tindral
