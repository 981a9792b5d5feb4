#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVector>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// A timer card's rounded outline, drawn clockwise on screen from the middle of the top edge
// and closed back there, so that the first fraction f of its length is the ring of a timer
// at progress f. The radius is the smallest of `cornerRadius` and half of each side (a
// radius larger than that makes a capsule).
struct TMPerimeter {
    double cornerRadius = 0;
    QPainterPath path(const QRectF& rect) const;
};

// An outline sampled once into points along it (curves flattened finely), with the running
// length at each, so that trimming it to a fraction is a prefix and one interpolated point.
class TMOutlineSamples {
public:
    TMOutlineSamples() = default;
    explicit TMOutlineSamples(const QPainterPath& path);

    double length() const { return m_lengths.isEmpty() ? 0 : m_lengths.last(); }
    // The point at `fraction` (clamped to 0…1) of the length from the start.
    QPointF pointAt(double fraction) const;
    // The outline from its start to `fraction` of its length, as an open polyline; empty at
    // 0; the whole closed outline at 1.
    QPolygonF trimmed(double fraction) const;

private:
    QPolygonF m_points;
    QVector<double> m_lengths;
};

// One stroke along a TMPerimeter, trimmed to `fraction` of the outline, inset by half the
// line width so that the stroke's outer edge lies on the item's bounds:
//   TMPerimeterStroke { anchors.fill: card; cornerRadius: 14; lineWidth: 2.5; fraction: 0.4 }
// `roundCaps` gives the ends round caps (the progress), else butt caps (the track). The
// outline's samples are kept until the size, radius or width change.
class TMPerimeterStroke : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY shapeChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY shapeChanged)
    Q_PROPERTY(double fraction READ fraction WRITE setFraction NOTIFY fractionChanged)
    Q_PROPERTY(bool roundCaps READ roundCaps WRITE setRoundCaps NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit TMPerimeterStroke(QQuickItem* parent = nullptr);

    double cornerRadius() const { return m_radius; }
    void setCornerRadius(double r);
    double lineWidth() const { return m_width; }
    void setLineWidth(double w);
    double fraction() const { return m_fraction; }
    void setFraction(double f);
    bool roundCaps() const { return m_roundCaps; }
    void setRoundCaps(bool on);
    QColor color() const { return m_color; }
    void setColor(const QColor& c);

    // The outline the stroke follows, in item coordinates.
    QPainterPath outline() const;

    void paint(QPainter* painter) override;

signals:
    void shapeChanged();
    void fractionChanged();
    void colorChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void invalidate();
    const TMOutlineSamples& samples();

    double m_radius = 14;
    double m_width = 2.5;
    double m_fraction = 1;
    bool m_roundCaps = true;
    QColor m_color = Qt::white;
    bool m_samplesValid = false;
    TMOutlineSamples m_samples;
};

// The glow of a finished timer's full ring: the whole outline stroked, blurred (radius
// `blurRadius`) and tinted. The item reaches `margin` beyond the outline on every side;
// its opacity is the glow's strength, so a pulse changes the opacity only and the blurred
// picture is made once per size.
//   TMPerimeterGlow { anchors.fill: card; anchors.margins: -margin; opacity: ring.glow }
class TMPerimeterGlow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY shapeChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY shapeChanged)
    Q_PROPERTY(double blurRadius READ blurRadius WRITE setBlurRadius NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double margin READ margin NOTIFY shapeChanged)
public:
    explicit TMPerimeterGlow(QQuickItem* parent = nullptr);

    double cornerRadius() const { return m_radius; }
    void setCornerRadius(double r);
    double lineWidth() const { return m_width; }
    void setLineWidth(double w);
    double blurRadius() const { return m_blur; }
    void setBlurRadius(double r);
    QColor color() const { return m_color; }
    void setColor(const QColor& c);
    double margin() const;

    // The blurred outline as a white alpha mask (premultiplied).
    QImage renderMask() const;
    void paint(QPainter* painter) override;

signals:
    void shapeChanged();
    void colorChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void invalidate();

    double m_radius = 14;
    double m_width = 2.5;
    double m_blur = 8;
    QColor m_color = Qt::white;
    QImage m_mask;
    QImage m_tinted;
};

} // namespace tindral
