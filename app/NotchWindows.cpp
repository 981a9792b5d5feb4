#include "NotchWindows.h"

#include "shell/TindralSkyLightWindow.h"
#include "shell/VessaViewModel.h"
#include "platform/BenchTrace.h"
#include "platform/Diagnostics.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

namespace tindral {

namespace {

class SkyLightNotchWindow : public NotchWindow {
public:
    SkyLightNotchWindow(QQmlEngine* engine, VessaViewModel* vm) : m_window(new TindralSkyLightWindow)
    {
        auto* context = new QQmlContext(engine, m_window);
        context->setContextProperty(QStringLiteral("vm"), vm);
        // The root view's controller hands its drawn notch to the window (setNotchRegion),
        // which makes it the only part of the window that takes pointer input.
        QQmlComponent component(engine, SkyLightWindowFactory::rootUrl());
        trace::mark("window-compiled");
        QObject* object = component.create(context);
        trace::mark("window-created");
        auto* root = qobject_cast<QQuickItem*>(object);
        if (!root) {
            diag::failure(QStringLiteral("Could not build the notch view: ") + component.errorString());
            delete object;
        } else {
            root->setParent(m_window);
            root->setParentItem(m_window->contentItem());
            root->setSize(m_window->size());
        }
        // Mapped by the first placement (alpha above 0): a window that no display takes
        // never appears.
    }
    ~SkyLightNotchWindow() override { delete m_window; }

    // Without a compositor the window's opacity is ignored: alpha 0 also unmaps the window,
    // so that a hidden notch neither shows nor takes the pointer.
    void setAlpha(double alpha) override
    {
        m_window->setOpacity(alpha);
        if (alpha > 0) {
            if (!m_window->isVisible())
                m_window->present();
        } else if (m_window->isVisible()) {
            m_window->hide();
        }
    }
    double alpha() const override { return m_window->isVisible() ? m_window->opacity() : 0; }
    void setTopLeft(QPointF p) override { m_window->setPosition(p.toPoint()); }
    QRectF frame() const override { return QRectF(m_window->geometry()); }
    void close() override { m_window->close(); }
    bool isSkyLightEnabled() const override { return m_window->isSkyLightEnabled(); }
    void setSkyLightEnabled(bool enabled) override { m_window->setSkyLightEnabled(enabled); }
    void makeKey() override
    {
        if (m_window->canBecomeKeyWindow())
            m_window->makeKey();
    }
    QWindow* window() const override { return m_window; }
    void setDropAreaOpen(bool open) override { m_window->setDropAreaOpen(open); }
    void followDragPointer(QPointF global) override { m_window->followDragPointer(global); }

private:
    TindralSkyLightWindow* m_window;
};

} // namespace

QUrl SkyLightWindowFactory::rootUrl()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Duviv/NotchRoot.qml"));
}

std::unique_ptr<NotchWindow> SkyLightWindowFactory::makeWindow(VessaViewModel* vm)
{
    return std::make_unique<SkyLightNotchWindow>(m_engine, vm);
}

} // namespace tindral
