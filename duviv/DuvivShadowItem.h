#pragma once

#include "platform/ImageBlur.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// A soft shadow or glow of the notch outline, drawn without shader effects so that it
// looks the same with the software renderer:
//   DuvivShadowItem { anchors.fill: shape; anchors.margins: -margin; blurRadius: 6
//                     color: Qt.rgba(0, 0, 0, 0.7); topCornerRadius: 6; bottomCornerRadius: 14 }
// The outline (filled, or stroked when `strokeWidth` > 0) fills the item less `margin` on
// every side, is blurred with a Gaussian of standard deviation blurRadius / 2 and drawn in
// `color` (its alpha scales the whole shadow). The blurred image is kept until the size,
// the radii, the blur or the stroke change; a large outline is drawn from the nine pieces of
// a small one, so a change of size alone (the notch opening) blurs nothing again: the nine
// pieces are scene-graph nodes over one kept picture, and a change of size only moves them.
// The small outlines of the radii met lately are kept (a few megabytes at most), so the
// radii's own springs blur each of their steps once. A hidden item draws nothing (a shadow
// that cannot be seen, a glow that is off): it is drawn as it stands when it is shown again.
class DuvivShadowItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double topCornerRadius READ topCornerRadius WRITE setTopCornerRadius NOTIFY shapeChanged)
    Q_PROPERTY(double bottomCornerRadius READ bottomCornerRadius WRITE setBottomCornerRadius NOTIFY shapeChanged)
    Q_PROPERTY(double blurRadius READ blurRadius WRITE setBlurRadius NOTIFY shapeChanged)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Room around the outline for the blur: 1.5 × blurRadius, rounded up.
    Q_PROPERTY(double margin READ margin NOTIFY shapeChanged)
public:
    explicit DuvivShadowItem(QQuickItem* parent = nullptr);

    double topCornerRadius() const { return m_top; }
    void setTopCornerRadius(double r);
    double bottomCornerRadius() const { return m_bottom; }
    void setBottomCornerRadius(double r);
    double blurRadius() const { return m_blur; }
    void setBlurRadius(double r);
    double strokeWidth() const { return m_stroke; }
    void setStrokeWidth(double w);
    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    double margin() const;

    void paint(QPainter* painter);
    // The small outline whose nine pieces make a large one (tinted); for an item too low for
    // its rows to repeat, the outline at the item's height whose middle column is stretched;
    // none when the item is too narrow to be drawn from it.
    QImage patch() const;

    // The blurred outline as an alpha mask (white, premultiplied), for tests.
    QImage renderMask() const;
    QImage renderMask(const QSizeF& itemSize) const;

signals:
    void shapeChanged();
    void colorChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void invalidate();
    QImage tinted(QImage mask) const;
    QSize patchCorner() const;

    double m_top = 6;
    double m_bottom = 14;
    double m_blur = 6;
    double m_stroke = 0;
    QColor m_color = QColor(0, 0, 0, 178);
    mutable QImage m_cache;   // tinted, at the item's size
    mutable QImage m_patch;   // tinted, the small outline whose nine pieces make any larger one
    mutable QRgb m_cacheTint = 0;
    mutable double m_patchHeight = 0;   // the height of a low patch (its rows the whole item's), or 0
};

} // namespace tindral
