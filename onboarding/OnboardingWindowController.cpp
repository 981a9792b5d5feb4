#include "OnboardingWindowController.h"

#include "shell/VessaViewCoordinator.h"
#include "platform/Diagnostics.h"
#include "shell/ShellServices.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScreen>

namespace tindral {

OnboardingWindowController::OnboardingWindowController(QQmlEngine* engine, OnboardingStep step, QObject* parent)
    : QObject(parent), m_step(step)
{
    if (!engine)
        return;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Onboarding/OnboardingWindow.qml")));
    auto* context = new QQmlContext(engine, this);
    context->setContextProperty(QStringLiteral("onboarding"), this);
    QObject* object = component.create(context);
    m_window = qobject_cast<QQuickWindow*>(object);
    if (!m_window) {
        diag::failure(QStringLiteral("Could not make the onboarding window: ") + component.errorString());
        delete object;
        return;
    }
    m_window->setObjectName(QStringLiteral("OnboardingWindow"));
    m_window->setTitle(QStringLiteral("Onboarding"));
    m_window->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_window->resize(400, 600);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_window->setPosition(screen->availableGeometry().center() - QPoint(200, 300));
    m_window->installEventFilter(this);
}

OnboardingWindowController::~OnboardingWindowController()
{
    delete m_window;
}

void OnboardingWindowController::bringForward()
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void OnboardingWindowController::finish()
{
    if (m_window)
        m_window->close();
}

void OnboardingWindowController::openSettings()
{
    if (m_window)
        m_window->close();
    ShellServices::shared().showSettings(QString());
}

bool OnboardingWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        windowClosed();
    return QObject::eventFilter(watched, event);
}

void OnboardingWindowController::windowClosed()
{
    if (m_closed)
        return;
    m_closed = true;
    VessaViewCoordinator::shared().setFirstLaunch(false);
    emit closed();
}

} // namespace tindral
