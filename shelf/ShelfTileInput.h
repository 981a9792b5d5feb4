#pragma once

#include "shelf/ShelfItemViewModel.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The mouse handling of one tile, laid over it: a left press is counted by us (the style
// hints' double-click interval and distance) and goes to the model's click handling; a
// right press opens the context menu; moving more than 3 pixels from a press starts one
// drag-out (QDrag) for that press.
class ShelfTileInput : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
public:
    static constexpr double kDragThreshold = 3;

    explicit ShelfTileInput(QQuickItem* parent = nullptr);
    QObject* viewModel() const { return m_viewModel; }
    void setViewModel(QObject* model);

    // Whether a move from `press` to `now` starts a drag.
    static bool pastThreshold(QPointF press, QPointF now) { return QLineF(press, now).length() > kDragThreshold; }

signals:
    void viewModelChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showMenu(QPointF scenePosition);
    void beginDrag();
    QPointer<ShelfItemViewModel> m_viewModel;
    ClickCounter m_clicks;
    std::optional<QPointF> m_pressPosition;
};

// Draws an image (a thumbnail) fitted and clipped to a rounded square, else a theme icon.
class ShelfPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant image READ imageValue WRITE setImageValue NOTIFY changed)
    Q_PROPERTY(QString iconName READ iconName WRITE setIconName NOTIFY changed)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
public:
    explicit ShelfPicture(QQuickItem* parent = nullptr);
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    // From QML: an image, or anything else for none.
    QVariant imageValue() const { return m_image; }
    void setImageValue(const QVariant& value) { setImage(value.value<QImage>()); }
    QString iconName() const { return m_iconName; }
    void setIconName(const QString& name);
    double radius() const { return m_radius; }
    void setRadius(double r);
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QImage m_image;
    QString m_iconName;
    double m_radius = 12;
};

} // namespace tindral
