#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The drawings of the dither icons, in a 24-unit square (origin top left, y down).
namespace DitherGlyph {
Q_NAMESPACE
QML_ELEMENT
enum class Glyph { sun, moon, arrowsHorizontal, arrowsVertical };
Q_ENUM_NS(Glyph)
} // namespace DitherGlyph

// One shape of a glyph; a stroked one is drawn as its 2-unit outline.
struct DitherPart {
    QPainterPath path;
    bool stroke = false;
};

// The parts of a glyph, in drawing order.
QList<DitherPart> ditherParts(DitherGlyph::Glyph glyph);

// The area a part covers: the even-odd fill of its path, or its round-capped outline.
QPainterPath ditherShape(const DitherPart& part);

// Twice the size rounded (halves away from zero), kept within 24…96: dots of about half a
// point for icons of 12 to 48 points.
int ditherResolution(double size);

// The ordered-dither dots for a resolution as one path over the 24-unit square: an 8 × 8
// Bayer threshold against a tone that grows from the top-left corner (0.12) to the
// bottom-right one (0.92), faster downwards. Made once per resolution for the whole
// process; safe from any thread (painting may run on the render thread).
QPainterPath ditherPattern(int resolution);
// How many patterns have been computed so far (each resolution once).
int ditherPatternComputations();

// A small single-colour icon in an ordered-dither look: each part of the glyph as a faint
// silhouette (0.16) covered with the dots.
//   DitherIcon { glyph: DitherGlyph.Glyph.moon; size: 17; width: 17; height: 17; color: "gray" }
class DitherIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tindral::DitherGlyph::Glyph glyph READ glyph WRITE setGlyph NOTIFY glyphChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit DitherIcon(QQuickItem* parent = nullptr);

    DitherGlyph::Glyph glyph() const { return m_glyph; }
    void setGlyph(DitherGlyph::Glyph glyph);
    double size() const { return m_size; }
    void setSize(double size);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

    // Draws `glyph` into a square of side `side` at the origin.
    static void paintGlyph(QPainter* painter, DitherGlyph::Glyph glyph, double side, double size, const QColor& color);

signals:
    void glyphChanged();
    void sizeChanged();
    void colorChanged();

private:
    DitherGlyph::Glyph m_glyph = DitherGlyph::Glyph::sun;
    double m_size = 17;
    QColor m_color = Qt::gray;
};

} // namespace tindral
