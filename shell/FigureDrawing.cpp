/*
 * Supplies the colours and geometry for drawing box-shaped devices in isometric view. Points go
 * through isoProject, flat rectangles reach a box face through faceTransform and facePath, and
 * both routes share one cosine and sine, so edges and faces meet. isometricBounds measures the
 * projected points, and fitTransform turns that rectangle into the scale and shift for a canvas.
 */
#include "FigureDrawing.h"

#include "shell/VessaViewCoordinator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tindral {

namespace {

struct Trig {
    double c;
    double s;
};

const Trig& trig()
{
    // Computed once, safely against a concurrent first use.
    static const Trig t{std::cos(std::numbers::pi / 6), std::sin(std::numbers::pi / 6)};
    return t;
}

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

} // namespace

PressInk PressInk::forScheme(bool dark)
{
    if (dark)
        return {rgb(20, 21, 22),  rgb(23, 24, 26), rgb(29, 30, 32),    rgb(12, 13, 14),
                rgb(92, 95, 100), rgb(52, 54, 58), rgb(242, 242, 240), rgb(138, 141, 146)};
    return {rgb(246, 246, 245), rgb(240, 240, 238), rgb(251, 251, 250), rgb(230, 230, 228),
            rgb(139, 142, 146), rgb(200, 202, 204), rgb(17, 18, 19),    rgb(110, 113, 118)};
}

PressInk PressInk::current() { return forScheme(VessaViewCoordinator::shared().protoDarkMode()); }

QPointF isoProject(double x, double y, double z)
{
    const Trig& t = trig();
    // With cos 30° ≈ 0.866 and sin 30° = 0.5, the point (2, 0, 1) lands at (1.732, 0).
    return {(x - y) * t.c, (x + y) * t.s - z};
}

QTransform faceTransform(IsoFace face, const ModelPoint& o)
{
    const Trig& t = trig();
    const QPointF origin = isoProject(o);
    // In each matrix the first pair is the screen step for one unit of u and the second pair the
    // step for one unit of v. The (0, 1) of front and side is one unit down the z axis, which the
    // projection leaves at full length.
    switch (face) {
    case IsoFace::top:
        return QTransform(t.c, t.s, -t.c, t.s, origin.x(), origin.y());
    case IsoFace::front:
        return QTransform(t.c, t.s, 0, 1, origin.x(), origin.y());
    case IsoFace::side:
        return QTransform(t.c, -t.s, 0, 1, origin.x(), origin.y());
    }
    return {};
}

QPainterPath facePath(double width, double height, double cornerRadius, const QTransform& transform)
{
    QPainterPath path;
    // The radius is held to half the shorter side; zero or less gives plain square corners.
    const double r = std::clamp(cornerRadius, 0.0, std::min(width, height) / 2);
    if (r <= 0) {
        path.addRect(QRectF(0, 0, width, height));
        return transform.map(path);
    }
    // A continuous corner: the curve leaves each side earlier than a circular arc and eases
    // into it, as the squircle-like corners of the panel do (1.528·r of side taken).
    const double k = std::min(1.528 * r, std::min(width, height) / 2);
    // k is the length of side each corner takes, capped so that neighbouring corners can't
    // overlap: a 100 by 40 face gets k = 15.28 for radius 10, but for radius 16 the 24.4 is cut to
    // 20.
    path.moveTo(k, 0);
    path.lineTo(width - k, 0);
    path.cubicTo(width - k * 0.35, 0, width, k * 0.35, width, k);
    path.lineTo(width, height - k);
    path.cubicTo(width, height - k * 0.35, width - k * 0.35, height, width - k, height);
    path.lineTo(k, height);
    path.cubicTo(k * 0.35, height, 0, height - k * 0.35, 0, height - k);
    path.lineTo(0, k);
    path.cubicTo(0, k * 0.35, k * 0.35, 0, k, 0);
    path.closeSubpath();
    return transform.map(path);
}

QRectF isometricBounds(std::span<const ModelPoint> points)
{
    if (points.empty())
        return {};
    // Starting from a real point, not from zero, keeps the origin out of the bounds unless a point
    // lies there.
    QPointF first = isoProject(points.front());
    double minX = first.x(), maxX = first.x(), minY = first.y(), maxY = first.y();
    for (const ModelPoint& p : points) {
        const QPointF q = isoProject(p);
        minX = std::min(minX, q.x());
        maxX = std::max(maxX, q.x());
        minY = std::min(minY, q.y());
        maxY = std::max(maxY, q.y());
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

QTransform fitTransform(const QSizeF& size, const QRectF& bounds)
{
    // A rectangle without width or height would mean dividing by zero, so it gets the identity
    // transform.
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return {};
    // Bounds of 100 by 100 in a 200 by 100 canvas give s = 0.98 and margins of 51 at the left and
    // 1 at the top. Subtracting the scaled left and top moves bounds that don't start at zero to
    // those margins.
    const double s = std::min(size.width() / bounds.width(), size.height() / bounds.height()) * 0.98;
    return QTransform(s, 0, 0, s, (size.width() - bounds.width() * s) / 2 - bounds.left() * s,
                      (size.height() - bounds.height() * s) / 2 - bounds.top() * s);
}

} // namespace tindral
