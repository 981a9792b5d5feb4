#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QRegion>
#include <QVariantList>
#include <array>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The outline of the notch: the top edge runs along the top of `rect`; each side comes
// down from an outward-curving top corner (size `topCornerRadius`, so the shape merges
// into the screen's top edge) and ends in a rounded bottom corner (`bottomCornerRadius`).
// The body lies between x = left + t and x = right − t below the first t points.
// The path is left open (it ends back at the top-left corner); filling closes it.
// Radii are not clamped: radii larger than half the rectangle give a self-crossing outline.
QPainterPath duvivShapePath(const QRectF& rect, double topCornerRadius, double bottomCornerRadius);

// The same outline as a pixel region (for a window's input shape).
QRegion duvivShapeRegion(const QRectF& rect, double topCornerRadius, double bottomCornerRadius);

// The outline drawn in Qt Quick, filled and optionally stroked, antialiased:
//   DuvivShapeItem { topCornerRadius: 6; bottomCornerRadius: 14; color: "black" }
// Both radii are plain properties, so Behaviors and animations morph the outline.
// With a transparent `color` only the stroke is drawn; `strokeGradient` (a list of
// colours, spread evenly from the top-left to the bottom-right corner) replaces
// `strokeColor` when it is not empty. Usable as a mask source.
// An opaque fill without a stroke (the notch itself) is drawn as two rectangles and four
// small corner pictures, so that a change of size (the notch opening) draws nothing again:
// the corners change only when the radii or the colour do (pictures shared by all outlines,
// see sharedCornerPicture). Anything else is drawn whole into one picture. A hidden item
// draws nothing (a glow that is off follows the notch's size at every frame): it is drawn
// as it stands when it is shown again.
class DuvivShapeItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double topCornerRadius READ topCornerRadius WRITE setTopCornerRadius NOTIFY topCornerRadiusChanged)
    Q_PROPERTY(double bottomCornerRadius READ bottomCornerRadius WRITE setBottomCornerRadius NOTIFY bottomCornerRadiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY strokeChanged)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeChanged)
    Q_PROPERTY(QVariantList strokeGradient READ strokeGradient WRITE setStrokeGradient NOTIFY strokeChanged)
public:
    explicit DuvivShapeItem(QQuickItem* parent = nullptr);

    double topCornerRadius() const { return m_top; }
    void setTopCornerRadius(double r);
    double bottomCornerRadius() const { return m_bottom; }
    void setBottomCornerRadius(double r);
    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor& c);
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double w);
    QVariantList strokeGradient() const { return m_strokeGradient; }
    void setStrokeGradient(const QVariantList& colors);

    // The outline in the item's own coordinates.
    QPainterPath outline() const;
    // The item's contents in item coordinates (tests and hit tests).
    bool contains(const QPointF& point) const override;

    // Draws the whole outline as it is shown, at the painter's origin.
    void paint(QPainter* painter);
    // Whether the outline is shown as rectangles and corner pictures (else as one picture).
    bool drawnInPieces() const;
    // The corner pictures: a top corner (`top`) or a bottom one, left side, at `dpr` pixels
    // a point. Each is a square of whole pixels holding that much of the filled outline.
    QImage cornerPicture(bool top, double dpr) const;
    // The corner picture the notch is drawn with (`right`: mirrored for the right side), for
    // radii taken to the nearest eighth of a pixel; shared by every outline and kept.
    static QImage sharedCornerPicture(bool top, bool right, double topRadius, double bottomRadius, double dpr,
                                      const QColor& color);

signals:
    void topCornerRadiusChanged();
    void bottomCornerRadiusChanged();
    void colorChanged();
    void strokeChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void changed();

    double m_top = 6;
    double m_bottom = 14;
    QColor m_color = Qt::black;
    QColor m_strokeColor = Qt::transparent;
    double m_strokeWidth = 0;
    QVariantList m_strokeGradient;
    bool m_cornersDirty = true;   // the radii or the colour changed since the corners were drawn
};

// An outline as it stands: its rectangle and radii (see duvivShapePath).
struct OutlinePlace {
    QRectF rect;
    double top = 0;
    double bottom = 0;
    bool operator==(const OutlinePlace&) const = default;
};

// Where an outline that moved from `before` to `now` may look different, with a pixel to
// spare: along each side, the band between the two places of its straight edge and the
// squares its two corners took up in either; along the bottom, the band between the two
// bottom edges. The top edge does not move.
constexpr int kOutlineChangeParts = 7;
std::array<QRectF, kOutlineChangeParts> outlineChanges(const OutlinePlace& before, const OutlinePlace& now);

// The notch's body where the window is cut to the outline and the window's own colour is the
// body's: the parts of the outline that change (outlineChanges) are marked for drawing again,
// so that a change of size draws and sends only the edges that moved, not the whole body. The
// parts are see-through: the window's colour fills them as it fills whatever is drawn again,
// and the window's shape cuts off what lies outside. Follows `outline` (a DuvivShapeItem,
// anywhere in the same window), marked from this item, which should not move.
//   DuvivOutlineTrace { anchors.fill: parent; outline: shape }
class DuvivOutlineTrace : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* outline READ outline WRITE setOutline NOTIFY outlineChanged)
public:
    explicit DuvivOutlineTrace(QQuickItem* parent = nullptr);

    QQuickItem* outline() const { return m_outline; }
    void setOutline(QQuickItem* outline);

    // The outline in this item's coordinates.
    OutlinePlace outlinePlace() const;

signals:
    void outlineChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    QPointer<QQuickItem> m_outline;
    QList<QMetaObject::Connection> m_connections;
    OutlinePlace m_drawn;   // the outline when last drawn (an empty rectangle: not drawn)
};

// An item that stands on an outline's rectangle (`outline`, anywhere in the same window),
// in its parent's coordinates; without an outline it covers its parent. Clips what it holds to the outline:
//   DuvivOutlineFrame { outline: shape; clip: true; Item { x: -parent.x ... } }
class DuvivOutlineFrame : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* outline READ outline WRITE setOutline NOTIFY outlineChanged)
public:
    explicit DuvivOutlineFrame(QQuickItem* parent = nullptr);

    QQuickItem* outline() const { return m_outline; }
    void setOutline(QQuickItem* outline);
    // Takes up the outline's rectangle (or the parent's) now.
    void follow();

signals:
    void outlineChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void watch();

    QPointer<QQuickItem> m_outline;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tindral
