#include "DuvivPicture.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTextureProvider>

namespace tindral {

namespace {

// The picture's node: takes the picture anew, before each frame is drawn, when its source
// changed since it was last taken, and only then marks it for drawing again.
class PictureNode : public QSGNode {
public:
    explicit PictureNode(QSGImageNode* image)
        : m_image(image)
    {
        setFlag(UsePreprocess);
        appendChildNode(image);
    }

    QSGImageNode* image() const { return m_image; }

    void preprocess() override
    {
        if (auto* taken = qobject_cast<QSGDynamicTexture*>(m_image->texture()); taken && taken->updateTexture()) {
            m_image->setSourceRect(QRectF(QPointF(), taken->textureSize()));
            m_image->markDirty(QSGNode::DirtyMaterial);
        }
    }

private:
    QSGImageNode* m_image;
};

} // namespace

DuvivPicture::DuvivPicture(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void DuvivPicture::setSource(QQuickItem* source)
{
    if (source == m_source)
        return;
    m_source = source;
    update();
    emit sourceChanged();
}

void DuvivPicture::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode* DuvivPicture::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<PictureNode*>(old);
    QSGTextureProvider* provider = m_source && m_source->isTextureProvider() ? m_source->textureProvider() : nullptr;
    if (provider != m_provider) {
        if (m_provider)
            disconnect(m_provider, nullptr, this, nullptr);
        m_provider = provider;
        // A new texture (the source's first, or one of another size) is handed over at the
        // next frame.
        if (provider)
            connect(provider, &QSGTextureProvider::textureChanged, this, &QQuickItem::update, Qt::QueuedConnection);
    }
    QSGTexture* texture = provider ? provider->texture() : nullptr;
    if (!texture || width() <= 0 || height() <= 0 || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        QSGImageNode* image = window()->createImageNode();
        image->setOwnsTexture(false);
        node = new PictureNode(image);
    }
    QSGImageNode* image = node->image();
    if (image->texture() != texture)
        image->setTexture(texture);
    image->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    image->setRect(boundingRect());
    image->setSourceRect(QRectF(QPointF(), texture->textureSize()));
    return node;
}

} // namespace tindral
