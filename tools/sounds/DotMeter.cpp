#include "DotMeter.h"

#include "platform/Scheduler.h"

#include <algorithm>
#include <cmath>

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

void DotMeter::paint(QPainter* painter)
{
    const DotMeterGrid g = grid();
    if (!(g.cell > 0))
        return;
    const DotMeterPicture p = picture();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // Every track in one path, filled once.
    QPainterPath tracks;
    tracks.setFillRule(Qt::WindingFill);
    const double r = g.dot / 2;
    for (const QPointF& c : p.tracks)
        tracks.addEllipse(c, r, r);
    QColor track = m_trackColor;
    track.setAlphaF(track.alphaF() * 0.08f);
    painter->fillPath(tracks, track);
    for (const DotMeterDot& d : p.lit) {
        QColor c = m_tint;
        c.setAlphaF(float(std::clamp(c.alphaF() * d.opacity, 0.0, 1.0)));
        painter->setBrush(c);
        painter->drawEllipse(d.centre, d.diameter / 2, d.diameter / 2);
    }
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
