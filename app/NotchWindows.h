#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <memory>

class QQmlEngine;
class QWindow;

namespace tindral {

class TindralSkyLightWindow;
class VessaViewModel;

// One notch panel as the window code handles it.
class NotchWindow {
public:
    virtual ~NotchWindow() = default;
    virtual void setAlpha(double alpha) = 0;
    virtual double alpha() const = 0;
    virtual void setTopLeft(QPointF topLeft) = 0;
    virtual QRectF frame() const = 0;
    virtual void close() = 0;
    virtual bool isSkyLightEnabled() const = 0;
    virtual void setSkyLightEnabled(bool enabled) = 0;
    // Gives the panel the keyboard so typing reaches it.
    virtual void makeKey() = 0;
    // The native window (null in fakes).
    virtual QWindow* window() const = 0;
    // While another application's drag is in progress the whole drop area (the window's
    // 640 by 620) takes pointer input, so that the drag's messages reach the window.
    virtual void setDropAreaOpen(bool) {}
    // Where that drag's pointer is now (global coordinates).
    virtual void followDragPointer(QPointF) {}
};

// Makes notch panels hosting the root view for a view model.
class NotchWindowFactory {
public:
    virtual ~NotchWindowFactory() = default;
    virtual std::unique_ptr<NotchWindow> makeWindow(VessaViewModel* vm) = 0;
};

// The real panels: a TindralSkyLightWindow with the QML root view, shown at once.
class SkyLightWindowFactory : public NotchWindowFactory {
public:
    explicit SkyLightWindowFactory(QQmlEngine* engine) : m_engine(engine) {}
    std::unique_ptr<NotchWindow> makeWindow(VessaViewModel* vm) override;

    // The notch window's view.
    static QUrl rootUrl();

private:
    QQmlEngine* m_engine;
};

} // namespace tindral
