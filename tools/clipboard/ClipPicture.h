#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// Draws a picture handed over from C++ (a thumbnail, a site icon, a file icon), fitted
// whole or filling and cropped, in high quality.
class ClipPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool fill READ fill WRITE setFill NOTIFY fillChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY imageChanged)
    // A null picture, for bindings that have nothing to show.
    Q_PROPERTY(QImage none READ none CONSTANT)
public:
    explicit ClipPicture(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    bool fill() const { return m_fill; }
    void setFill(bool fill);
    bool hasImage() const { return !m_image.isNull(); }
    double aspectRatio() const;
    QImage none() const { return {}; }

    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void fillChanged();

private:
    QImage m_image;
    bool m_fill = false;
};

} // namespace tindral
