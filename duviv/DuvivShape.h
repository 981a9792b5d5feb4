#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QQuickItem>
#include <QRectF>
#include <QRegion>
#include <QVariantList>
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

} // namespace tindral
