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
class DuvivPicture : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* source READ source WRITE setSource NOTIFY sourceChanged)
public:
    explicit DuvivPicture(QQuickItem* parent = nullptr);

    QQuickItem* source() const { return m_source; }
    void setSource(QQuickItem* source);

signals:
    void sourceChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QPointer<QQuickItem> m_source;
    QPointer<QSGTextureProvider> m_provider;
};

} // namespace tindral
