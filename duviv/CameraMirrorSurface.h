#pragma once

#include "shell/DuvivStates.h"

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The camera mirror's picture: the frames of a video sink (the camera manager's
// `previewLayer`), scaled to fill the item (cropping what does not fit, centred), flipped
// left to right like a mirror, and cut to the shape the setting "mirrorShape" names: a
// rectangle with rounded corners, or the largest circle centred in the item. Without a
// sink or before the first frame the shape is filled with `placeholderColor`.
//   CameraMirrorSurface { source: WebcamManager.previewLayer; anchors.fill: parent }
// Drawn with QPainter, so it needs no GPU.
class CameraMirrorSurface : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString shape READ shapeName NOTIFY shapeChanged)
    Q_PROPERTY(bool circular READ circular NOTIFY shapeChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)
    Q_PROPERTY(QColor placeholderColor READ placeholderColor WRITE setPlaceholderColor NOTIFY placeholderColorChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY hasFrameChanged)
public:
    explicit CameraMirrorSurface(QQuickItem* parent = nullptr);

    QVideoSink* source() const { return m_source; }
    void setSource(QVideoSink* sink);

    MirrorShapeEnum shape() const { return m_shape; }
    QString shapeName() const;
    bool circular() const { return m_shape == MirrorShapeEnum::circle; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool on);
    QColor placeholderColor() const { return m_placeholder; }
    void setPlaceholderColor(const QColor& color);
    bool hasFrame() const { return m_hasFrame; }

    // The outline the picture is cut to, in item coordinates.
    QPainterPath outline() const;
    static QPainterPath outline(const QRectF& bounds, MirrorShapeEnum shape, double cornerRadius);
    // Where a picture of `pictureSize` lands to fill `bounds` (centred, cropped).
    static QRectF fillRect(const QSizeF& pictureSize, const QRectF& bounds);

    // The picture as last painted would show it (tests).
    QImage currentPicture() const;

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void shapeChanged();
    void cornerRadiusChanged();
    void mirroredChanged();
    void placeholderColorChanged();
    void hasFrameChanged();

private:
    void takeFrame(const QVideoFrame& frame);
    void setHasFrame(bool on);

    QPointer<QVideoSink> m_source;
    QMetaObject::Connection m_frameConnection;
    QVideoFrame m_frame;
    MirrorShapeEnum m_shape = MirrorShapeEnum::rectangle;
    double m_cornerRadius = 12;
    bool m_mirrored = true;
    QColor m_placeholder = QColor(28, 28, 30);
    bool m_hasFrame = false;
};

} // namespace tindral
