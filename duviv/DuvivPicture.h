#pragma once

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
class DuvivPicture : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* source READ source WRITE setSource NOTIFY sourceChanged)
public:
    explicit DuvivPicture(QQuickItem* parent = nullptr);

    QQuickItem* source() const { return m_source; }
    void setSource(QQuickItem* source);

    // Whether every pixel of `picture` is opaque.
    static bool isOpaque(const QImage& picture);
    // Copies the opaque `picture` scaled into `to` (in `target`'s pixels), within `clip`: each
    // pixel whose centre lies in `to` gets the picture's pixel under that centre, as the
    // software renderer draws an unsmoothed image, copied in runs. False, with nothing drawn,
    // for formats other than 32-bit RGB and premultiplied ARGB.
    static bool drawScaled(QImage& target, const QRectF& to, const QImage& picture, const QRegion& clip);

signals:
    void sourceChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void followProvider();

    QPointer<QQuickItem> m_source;
    QPointer<QSGTextureProvider> m_provider;
};

} // namespace tindral
