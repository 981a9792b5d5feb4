#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The soft shadow under a rounded shape (the deleted toast's capsule), drawn without shader
// effects so it shows on the software renderer too. The shape fills the item less `margin` on
// every side; it is blurred with a Gaussian of standard deviation blurRadius / 2 and drawn in
// `color`, whose alpha scales the whole shadow. Place the item behind the shape:
//   NotesShadow { x: shape.x - margin; y: shape.y + 3 - margin
//                 width: shape.width + 2 * margin; height: shape.height + 2 * margin
//                 cornerRadius: 14; blurRadius: 8; color: Qt.rgba(0, 0, 0, 0.25) }
// The blurred image is made again only when the size, the radii or the scale change.
class NotesShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY shapeChanged)
    Q_PROPERTY(double blurRadius READ blurRadius WRITE setBlurRadius NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Room around the shape for the blur: 1.5 × blurRadius, rounded up.
    Q_PROPERTY(double margin READ margin NOTIFY shapeChanged)
public:
    explicit NotesShadow(QQuickItem* parent = nullptr);

    double cornerRadius() const { return m_corner; }
    void setCornerRadius(double r);
    double blurRadius() const { return m_blur; }
    void setBlurRadius(double r);
    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    double margin() const;

    void paint(QPainter* painter) override;

    // The blurred shape as a tinted image at a scale, for tests.
    QImage render(const QSizeF& itemSize, double dpr) const;

signals:
    void shapeChanged();
    void colorChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    double m_corner = 14;
    double m_blur = 8;
    QColor m_color = QColor(0, 0, 0, 64);
    QImage m_cache;
    double m_cacheDpr = 0;
};

} // namespace tindral
