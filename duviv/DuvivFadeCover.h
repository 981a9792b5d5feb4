#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// A fill of one colour over this item, faded by the item's opacity, drawn as one node: over
// a picture on the same colour it fades the picture out without the picture itself being
// drawn with an opacity. The software renderer draws it in bands of at most `bandHeight`
// (the raster engine hands a blended fill of more rows to other threads, which costs more
// than it saves for a fill this size), within the part of the window drawn again, and draws
// nothing where none of it is seen; a graphics card draws it as one rectangle.
//   DuvivFadeCover { anchors.fill: picture; color: "black"; opacity: 1 - shown; bandHeight: 80 }
class DuvivFadeCover : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double bandHeight READ bandHeight WRITE setBandHeight NOTIFY bandHeightChanged)
public:
    explicit DuvivFadeCover(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    double bandHeight() const { return m_bandHeight; }
    void setBandHeight(double height);

    // The bands the cover is drawn in, in item coordinates (for a height of `height`).
    static QList<QRectF> bands(const QSizeF& size, double bandHeight);

signals:
    void colorChanged();
    void bandHeightChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QColor m_color = Qt::black;
    double m_bandHeight = 80;
};

} // namespace tindral
