/*
 * Keeps an endless wheel's target offset, the last row it settled on and its value in step. Input
 * handlers change the offset through moveTo(), then settle() compares the nearest row with
 * m_detent to decide on a tick and a new value. Values set from outside go through setValue(),
 * which moves m_detent itself and so stays silent. Call appear() first: until then setValue() only
 * stores the value.
 */
#include "TMWheelModel.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

namespace tindral {

TMWheelModel::TMWheelModel(QObject* parent) : QObject(parent) {}

TMWheelModel::~TMWheelModel()
{
    m_snap.cancel();
}

int TMWheelModel::label(qint64 row, int count)
{
    if (count <= 0)
        return 1;
    // The % operator keeps the sign of a negative row, hence the second one: with a count of 120,
    // row -1 gives -1, then 119, and reads 120.
    return int(((row % count) + count) % count) + 1;
}

qint64 TMWheelModel::rounded(double x)
{
    return std::isfinite(x) ? qint64(std::round(x)) : 0;
}

qint64 TMWheelModel::turnTo(qint64 fromRow, int value, int count)
{
    if (count <= 0)
        return 0;
    // From row 119 to value 1 with a count of 120 this gives 1, one row forward; from row 0 to
    // value 120 it gives 119, which becomes -1 below.
    qint64 d = ((qint64(value) - 1 - fromRow) % count + count) % count;
    if (d > count / 2)
        d -= count;
    return d;
}

void TMWheelModel::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
    if (!m_appeared)
        return;
    // A value the wheel wrote itself is already under the middle.
    const qint64 r = rounded(m_offset);
    if (label(r, m_count) == value)
        return;
    const qint64 d = turnTo(r, value, m_count);
    m_detent = r + d;   // the turn plays no ticks and writes nothing
    moveTo(double(r + d), followSpring);
}

void TMWheelModel::setCount(int count)
{
    if (count == m_count || count <= 0)
        return;
    m_count = count;
    emit countChanged();
    // Old row numbers read differently under a new count, so the wheel jumps to the first turn,
    // with its row clamped to the new count.
    const int v = std::min(m_count, m_value);
    m_detent = v - 1;
    moveTo(v - 1, nullptr);
}

void TMWheelModel::setRowHeight(double h)
{
    // The negated test also rejects NaN, and it keeps the height a valid divisor for scroll(),
    // drag() and click().
    if (h == m_rowHeight || !(h > 0))
        return;
    m_rowHeight = h;
    emit rowHeightChanged();
}

void TMWheelModel::setShownOffset(double offset)
{
    if (offset == m_shown || !std::isfinite(offset))
        return;
    m_shown = offset;
    emit shownOffsetChanged();
}

void TMWheelModel::setViewHeight(double h)
{
    if (h == m_viewHeight || !std::isfinite(h))
        return;
    m_viewHeight = h;
    emit viewHeightChanged();
    // The fades in rows() depend on the view height, and rows is notified by this signal.
    emit shownOffsetChanged();
}

double TMWheelModel::edgeFade(double t)
{
    if (!std::isfinite(t) || t <= 0 || t >= 1)
        return 0;
    if (t < 0.28)
        return t / 0.28;
    if (t > 0.72)
        return (1 - t) / 0.28;
    return 1;
}

QVariantList TMWheelModel::rows() const
{
    QVariantList out;
    const qint64 c = rounded(m_shown);
    for (qint64 n = c - 3; n <= c + 3; ++n) {
        const double d = double(n) - m_shown;
        // At a shown offset of 4.25, row 4 has d = -0.25, so it sits 9 above the middle at row
        // height 36, with scale 0.97 and opacity 0.93.
        const double m = std::min(std::abs(d), 3.0);
        out << QVariantMap{{QStringLiteral("label"), label(n, m_count)},
                           {QStringLiteral("y"), d * m_rowHeight},
                           {QStringLiteral("scale"), 1 - 0.12 * m},
                           {QStringLiteral("opacity"), 1 - 0.28 * m},
                           {QStringLiteral("blur"), 1.6 * m},
                           {QStringLiteral("fade"), m_viewHeight > 0 ? edgeFade(0.5 + d * m_rowHeight / m_viewHeight) : 0.0}};
    }
    return out;
}

void TMWheelModel::moveTo(double offset, const double* spring)
{
    if (offset != m_offset) {
        m_offset = offset;
        emit offsetChanged();
    }
    if (spring) {
        emit turn(offset, spring[0], spring[1]);
    } else {
        emit turn(offset, 0, 1);
        setShownOffset(offset);
    }
}

void TMWheelModel::appear()
{
    m_appeared = true;
    m_detent = m_value - 1;
    moveTo(m_value - 1, nullptr);
}

void TMWheelModel::settle()
{
    const qint64 r = rounded(m_offset);
    if (r == m_detent)
        return;
    // However many rows were crossed since the last call, this counts as one tick.
    m_detent = r;
    ++m_ticks;
    emit tick();
    const int v = label(r, m_count);
    if (v != m_value) {
        // Stored before the signals, so an owner that writes the value back makes setValue()
        // return at once.
        m_value = v;
        emit valueChanged();
        emit valueEdited(v);
    }
}

void TMWheelModel::step(qint64 n, const double* spring)
{
    // Counting from the nearest row makes a step end on a whole row even when a drag left the
    // wheel between two.
    moveTo(double(rounded(m_offset) + n), spring);
    settle();
}

void TMWheelModel::scroll(double deltaY, bool precise)
{
    if (!std::isfinite(deltaY))
        return;
    if (precise) {
        // The wheel follows the fingers and snaps a moment after the last event.
        m_snap.cancel();
        moveTo(m_offset - deltaY / m_rowHeight, nullptr);
        settle();
        m_snap = Scheduler::shared().after(snapDelay, this, [this] { release(); });
        return;
    }
    // A mouse wheel moves exactly one row per notch, whatever its size.
    if (deltaY == 0)
        return;
    step(deltaY > 0 ? -1 : 1, wheelSpring);
}

void TMWheelModel::drag(double dy)
{
    if (!std::isfinite(dy))
        return;
    // A snap still pending from a scroll would otherwise pull the wheel to a row in the middle of
    // the drag.
    m_snap.cancel();
    moveTo(m_offset - dy / m_rowHeight, nullptr);
    settle();
}

void TMWheelModel::release()
{
    moveTo(double(rounded(m_offset)), releaseSpring);
    settle();
}

void TMWheelModel::click(double y, double height)
{
    // In a height of 148 with rows of 36, a click at y = 110 lies 36 below the middle and turns
    // one row forward.
    const qint64 k = rounded((y - height / 2) / m_rowHeight);
    if (k == 0)
        return;
    step(k, wheelSpring);
}

void TMWheelModel::increment()
{
    step(1, wheelSpring);
}

void TMWheelModel::decrement()
{
    step(-1, wheelSpring);
}

} // namespace tindral
