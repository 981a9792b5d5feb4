#include "NotchWindows.h"

#include "shell/TindralSkyLightWindow.h"
#include "shell/VessaViewModel.h"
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
        // The root view reports its drawn notch here (setNotchRegion), which becomes the
        // only part of the window that takes pointer input.
        context->setContextProperty(QStringLiteral("notchWindow"), m_window);
        QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Duviv/NotchRoot.qml")));
        QObject* object = component.create(context);
        auto* root = qobject_cast<QQuickItem*>(object);
        if (!root) {
            diag::failure(QStringLiteral("Could not build the notch view: ") + component.errorString());
            delete object;
        } else {
            root->setParent(m_window);
            root->setParentItem(m_window->contentItem());
            root->setSize(m_window->size());
        }
        m_window->present();
    }
    ~SkyLightNotchWindow() override { delete m_window; }

    void setAlpha(double alpha) override { m_window->setOpacity(alpha); }
    double alpha() const override { return m_window->opacity(); }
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

private:
    TindralSkyLightWindow* m_window;
};

} // namespace

std::unique_ptr<NotchWindow> SkyLightWindowFactory::makeWindow(VessaViewModel* vm)
{
    return std::make_unique<SkyLightNotchWindow>(m_engine, vm);
}

} // namespace tindral
