#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <span>

namespace tindral {

// The eight colours of a drawn device (the file press, the units converter), one set for the
// light and one for the dark panel. `live` is near black on light and near white on dark, so
// whatever is active always stands out from `panel`.
struct PressInk {
    QColor panel;   // the card behind the device
    QColor body;    // vertical faces of solids
    QColor deck;    // upward faces
    QColor glass;   // displays and openings
    QColor line;    // outlines
    QColor detail;  // engraved detail: vents, grooves, idle lamps
    QColor live;    // the chosen key, a lit lamp, display text
    QColor caption; // secondary text

    static PressInk forScheme(bool dark);
    // The palette of the panel's current scheme ("protoDarkMode").
    static PressInk current();
};

// A point of a device's model, in model units: x runs to the lower right of the screen, y to
// the lower left, z straight up.
struct ModelPoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

// The isometric projection: x' = (x − y)·cos 30°, y' = (x + y)·sin 30° − z (y' points down).
QPointF isoProject(double x, double y, double z);
inline QPointF isoProject(const ModelPoint& p) { return isoProject(p.x, p.y, p.z); }

// The three face frames that lay a flat (u, v) rectangle onto a box: `top` (u along +x, v
// along +y), `front` (u along +x, v down), `side` (u along −y, v down), anchored at the model
// point `origin`, so that a local point lands on the projection of the model point it stands for.
enum class IsoFace { top, front, side };
QTransform faceTransform(IsoFace face, const ModelPoint& origin);

// The rounded rectangle at (0, 0) of the given size and corner radius (continuous corners),
// mapped through `transform`. Paths are mapped before they are stroked, so line widths stay in
// canvas points whatever the scale.
QPainterPath facePath(double width, double height, double cornerRadius, const QTransform& transform);

// The bounding rectangle of the projections of `points` (never empty).
QRectF isometricBounds(std::span<const ModelPoint> points);

// Scales `bounds` uniformly to 98 % of the tighter axis of `size` and centres it.
QTransform fitTransform(const QSizeF& size, const QRectF& bounds);

} // namespace tindral
