#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QSGTextureProvider;

namespace tindral {

// Draws the picture a texture provider holds (a ShaderEffectSource, which then need not draw
// it itself), stretched over this item:
//   ShaderEffectSource { id: taken; width: 0; height: 0; sourceItem: page; hideSource: true
//                        textureMirroring: ShaderEffectSource.NoMirroring }
//   DuvivPicture { anchors.fill: parent; source: taken }
// The software renderer draws a ShaderEffectSource's own picture again at every frame, even
// one that neither changed nor moved; this item's picture is drawn again only when the
// picture is taken anew (its source changed) or the item moves, so a still picture on a
// moving outline costs nothing. For that renderer's pictures, taken upright (no mirroring).
// There an opaque picture (a page on the body's colour) is copied in runs of its pixels
// (drawScaled), at half the cost of the renderer's scaled image, and what lies under it is
// not drawn.
//
// A fill of `coverColor` at `coverOpacity` is laid over the picture as it is drawn: over a
// page on that colour it fades the page out with the picture drawn at full opacity, each pixel
// worked out once, where a separate fill would be drawn over the copied picture again. Only
// the software renderer draws the cover; where a graphics card draws the window, a fill laid
// over the item does that part.
class DuvivPicture : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor coverColor READ coverColor WRITE setCoverColor NOTIFY coverChanged)
    Q_PROPERTY(double coverOpacity READ coverOpacity WRITE setCoverOpacity NOTIFY coverChanged)
public:
    explicit DuvivPicture(QQuickItem* parent = nullptr);

    QQuickItem* source() const { return m_source; }
    void setSource(QQuickItem* source);
    QColor coverColor() const { return m_coverColor; }
    void setCoverColor(const QColor& color);
    double coverOpacity() const { return m_coverOpacity; }
    void setCoverOpacity(double opacity);

    // Whether every pixel of `picture` is opaque.
    static bool isOpaque(const QImage& picture);
    // Copies the opaque `picture` scaled into `to` (in `target`'s pixels), within `clip`: each
    // pixel whose centre lies in `to` gets the picture's pixel under that centre, as the
    // software renderer draws an unsmoothed image, copied in runs; under a `cover` of an opaque
    // colour at `coverOpacity` (0 to 1), that pixel mixed with the cover's colour. False, with
    // nothing drawn, for formats other than 32-bit RGB and premultiplied ARGB.
    static bool drawScaled(QImage& target, const QRectF& to, const QImage& picture, const QRegion& clip,
                           QRgb cover = 0, double coverOpacity = 0);

signals:
    void sourceChanged();
    void coverChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void followProvider();

    QPointer<QQuickItem> m_source;
    QPointer<QSGTextureProvider> m_provider;
    QColor m_coverColor = Qt::black;
    double m_coverOpacity = 0;
};

} // namespace tindral
