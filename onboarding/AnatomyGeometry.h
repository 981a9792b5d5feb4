#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <array>

namespace tindral {

// The geometry of the onboarding's notch drawings, on a canvas 352 by 124 with y growing
// downwards: bars, callouts (leader line, dot, label column), arrows and the notch outline.
namespace anatomy {

inline constexpr double kCanvasWidth = 352;
inline constexpr double kCanvasHeight = 124;
inline constexpr double kColumnWidth = 66;
inline constexpr double kLeftLineEnd = 70;
inline constexpr double kRightLineEnd = 282;

// A bar whose left end is `x` and whose centre line is `y`.
QRectF barRect(double width, double height, double x, double y);
QPointF barCentre(double width, double height, double x, double y);
// The callout's leader line runs from its outer end to the dot at (x, y).
QPointF leaderStart(double y, bool onLeft);
// The label's column: 0 to 66 on the left, 286 to 352 on the right, centred on y.
QRectF labelColumn(double y, bool onLeft, double labelHeight);
// The arrow head: the points before the tip, the tip, and after it (6 long, 30° each side).
std::array<QPointF, 3> arrowHead(QPointF from, QPointF to);
// The notch outline in a width × height box at the origin, as an SVG path: the top edge the
// full width, the sides inset by `top`, flaring into the top corners, rounded by `bottom`.
QString duvivPath(double width, double height, double top, double bottom);

struct Callout {
    QString label;
    double y;
    double x;
    bool onLeft;
    double delay;
};
// The welcome drawing's callouts in drawing order; `searchKeys` names the in-panel search
// shortcut ("Super+K").
QList<Callout> welcomeCallouts(const QString& searchKeys);
// The try-it drawing's callouts for a phase ("pointer", "drop", "done").
QList<Callout> tryItCallouts(const QString& phase, bool openOnHover);

} // namespace anatomy

// The same for the views.
class AnatomyGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QRectF barRect(double width, double height, double x, double y) const
    {
        return anatomy::barRect(width, height, x, y);
    }
    Q_INVOKABLE QPointF leaderStart(double y, bool onLeft) const { return anatomy::leaderStart(y, onLeft); }
    Q_INVOKABLE QRectF labelColumn(double y, bool onLeft, double labelHeight) const
    {
        return anatomy::labelColumn(y, onLeft, labelHeight);
    }
    Q_INVOKABLE QVariantList arrowHead(QPointF from, QPointF to) const;
    Q_INVOKABLE QString duvivPath(double width, double height, double top, double bottom) const
    {
        return anatomy::duvivPath(width, height, top, bottom);
    }
    // [{label, y, x, onLeft, delay}] for the welcome drawing, with the search shortcut as
    // the shortcut service names it.
    Q_INVOKABLE QVariantList welcomeCallouts() const;
    Q_INVOKABLE QVariantList tryItCallouts(const QString& phase, bool openOnHover) const;
};

} // namespace tindral
