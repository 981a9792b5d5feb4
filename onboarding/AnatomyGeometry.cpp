/*
 * Computes the positions and texts from which the onboarding's notch drawings are built, and keeps
 * no state. The free functions do the arithmetic, and the class at the end passes their results to
 * QML, turning arrays and structs into variant lists and maps. A callout holds only its dot, side,
 * text and delay; the leader line and label column are worked out from the same y, so they line up
 * with it.
 */
#include "AnatomyGeometry.h"

#include "shell/GlobalShortcutNames.h"

#include <QVariantMap>
#include <cmath>

namespace tindral {
namespace anatomy {

QRectF barRect(double width, double height, double x, double y)
{
    // A height of 10 at y 18 puts the top edge at 13.
    return QRectF(x, y - height / 2, width, height);
}

QPointF barCentre(double width, double height, double x, double y)
{
    return barRect(width, height, x, y).center();
}

QPointF leaderStart(double y, bool onLeft)
{
    // Both ends lie 4 units clear of the label column: 70 against 66 on the left, 282 against 286
    // on the right.
    return QPointF(onLeft ? kLeftLineEnd : kRightLineEnd, y);
}

QRectF labelColumn(double y, bool onLeft, double labelHeight)
{
    const double left = onLeft ? 0 : kCanvasWidth - kColumnWidth;
    return QRectF(left, y - labelHeight / 2, kColumnWidth, labelHeight);
}

std::array<QPointF, 3> arrowHead(QPointF from, QPointF to)
{
    // The outer points step back from the tip along the direction turned by 30° each way. From (0,
    // 0) to (10, 0) they are about (4.8, 3) and (4.8, -3). Equal points give angle 0, a head
    // pointing right.
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double spread = M_PI / 6;
    return {QPointF(to.x() - 6 * std::cos(angle - spread), to.y() - 6 * std::sin(angle - spread)), to,
            QPointF(to.x() - 6 * std::cos(angle + spread), to.y() - 6 * std::sin(angle + spread))};
}

QString duvivPath(double w, double h, double top, double bottom)
{
    // Always writes a decimal point whatever the locale, as SVG path data requires.
    auto n = [](double v) { return QString::number(v, 'g', 6); };
    // Top-left corner, flaring down into the left side, down to the bottom corner, along
    // the bottom, and back up the right side the same way.
    QString p;
    // For w 200, h 32, top 6 and bottom 14, the left side runs at x 6 from y 6 to 18, the bottom
    // edge from x 20 to 180, and the right side at x 194. Nothing is clamped: the box must be at
    // least top + bottom high and twice that wide, or the lines run backwards.
    p += QStringLiteral("M 0 0 ");
    // The control point is where the side would meet the top edge, so the curve leaves along the
    // edge and ends running straight down.
    p += QStringLiteral("Q %1 0 %1 %2 ").arg(n(top), n(top));
    p += QStringLiteral("L %1 %2 ").arg(n(top), n(h - bottom));
    p += QStringLiteral("Q %1 %2 %3 %2 ").arg(n(top), n(h), n(top + bottom));
    p += QStringLiteral("L %1 %2 ").arg(n(w - top - bottom), n(h));
    p += QStringLiteral("Q %1 %2 %1 %3 ").arg(n(w - top), n(h), n(h - bottom));
    p += QStringLiteral("L %1 %2 ").arg(n(w - top), n(top));
    p += QStringLiteral("Q %1 0 %2 0 Z").arg(n(w - top), n(w));
    return p;
}

QList<Callout> welcomeCallouts(const QString& searchKeys)
{
    const QString search = searchKeys.isEmpty() ? QStringLiteral("Search") : QStringLiteral("Search ") + searchKeys;
    // The fields are label, y, x, side and delay, with y before x. The delays rise by 0.12 in
    // drawing order.
    return {
        {QStringLiteral("Shelf"), 18, 94, true, 0.25},
        {search, 39, 258, false, 0.37},
        {QStringLiteral("Now Playing"), 81, 100, true, 0.49},
        {QStringLiteral("Next Up"), 81, 258, false, 0.61},
    };
}

QList<Callout> tryItCallouts(const QString& phase, bool openOnHover)
{
    if (phase == QLatin1String("pointer"))
        return {{QStringLiteral("Duviv"), 12, 130, true, 0.15},
                {openOnHover ? QStringLiteral("Hover here") : QStringLiteral("Click here"), 12, 222, false, 0.27}};
    if (phase == QLatin1String("drop"))
        return {{QStringLiteral("Shelf"), 70, 258, false, 0.15}};
    if (phase == QLatin1String("done"))
        return {{QStringLiteral("Your file"), 66, 100, true, 0.15}, {QStringLiteral("Shelf"), 18, 258, false, 0.27}};
    // An unknown phase gets no callouts.
    return {};
}

} // namespace anatomy

namespace {
QVariantList toList(const QList<anatomy::Callout>& callouts)
{
    QVariantList list;
    for (const anatomy::Callout& c : callouts)
        list << QVariantMap{{QStringLiteral("label"), c.label}, {QStringLiteral("y"), c.y}, {QStringLiteral("x"), c.x},
                            {QStringLiteral("onLeft"), c.onLeft}, {QStringLiteral("delay"), c.delay}};
    return list;
}
} // namespace

QVariantList AnatomyGeometry::arrowHead(QPointF from, QPointF to) const
{
    QVariantList points;
    for (const QPointF& p : anatomy::arrowHead(from, to))
        points << p;
    return points;
}

QVariantList AnatomyGeometry::welcomeCallouts() const
{
    // The class has no change signal, so a drawing keeps the shortcut text it received until it
    // calls again.
    return toList(anatomy::welcomeCallouts(shortcuts::combinationText(shortcuts::focusDuvivSearch)));
}

QVariantList AnatomyGeometry::tryItCallouts(const QString& phase, bool openOnHover) const
{
    return toList(anatomy::tryItCallouts(phase, openOnHover));
}

} // namespace tindral
