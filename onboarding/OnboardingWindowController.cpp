/*
 * Builds a fixed-size QML window around an OnboardingFlow and turns its closing into a single
 * closed() signal. The flow's actions call closeWindow(), the window's Close event arrives in
 * eventFilter(), and both routes meet in windowClosed(), which informs the flow before it emits.
 * If there is no engine or the QML fails to load, the flow exists without a window and
 * closeWindow() calls windowClosed() directly.
 */
#include "OnboardingWindowController.h"

#include "platform/BenchTrace.h"
#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"
#include "shell/ShellServices.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"
#include "shell/VessaViewModel.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScreen>
#include <cmath>

namespace tindral {

namespace {
// Writes only while the flag is still set, so the flow's repeated calls store the value once.
void endFirstRun()
{
    VessaViewCoordinator& coordinator = VessaViewCoordinator::shared();
    if (coordinator.firstLaunch())
        coordinator.setFirstLaunch(false);
}
} // namespace

OnboardingWindowController::OnboardingWindowController(QQmlEngine* engine, OnboardingStep step, QObject* parent)
    : QObject(parent), m_step(step)
{
    // The actions hold a QPointer, which turns null when the controller is destroyed, so a late
    // call does nothing.
    QPointer<OnboardingWindowController> self(this);
    OnboardingFlow::Actions actions;
    actions.finish = [self] {
        if (self)
            self->closeWindow();
    };
    actions.openSettings = [self] {
        if (!self)
            return;
        // Closing emits closed(), after which the owner may drop this controller. Nothing below
        // uses self, and the scheduled lambda captures nothing.
        self->closeWindow();
        // The settings window comes up once the onboarding window has gone.
        Scheduler::shared().soon([] { ShellServices::shared().showSettings(std::nullopt); });
    };
    actions.endFirstRun = endFirstRun;
    m_flow = new OnboardingFlow(step, std::move(actions), this);
    observe<bool>(keys::openDuvivOnHover, this, [this](bool old, bool on) {
        // Stored on every call, while the signal goes out only when the old and new values differ.
        m_openOnHover = on;
        if (old != on)
            emit openOnHoverChanged();
    });

    if (!engine)
        return;
    trace::mark("onboarding-requested");
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Onboarding/OnboardingWindow.qml")));
    auto* context = new QQmlContext(engine, this);
    context->setContextProperty(QStringLiteral("onboarding"), this);
    QObject* object = component.create(context);
    m_window = qobject_cast<QQuickWindow*>(object);
    // A root object that is not a QQuickWindow ends here as well and is deleted; if creation
    // failed, the pointer is null and the delete does nothing.
    if (!m_window) {
        diag::failure(QStringLiteral("Could not make the onboarding window: ") + component.errorString());
        delete object;
        return;
    }
    m_window->setObjectName(QStringLiteral("OnboardingWindow"));
    m_window->setTitle(QStringLiteral("Onboarding"));
    m_window->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_window->resize(400, 600);
    // Equal minimum and maximum sizes keep the user from resizing the window.
    m_window->setMinimumSize(QSize(400, 600));
    m_window->setMaximumSize(QSize(400, 600));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_window->setPosition(windowPosition(screen->geometry(), screen->availableGeometry(), m_window->size(),
                                             VessaViewModel::defaultOpenHeight));
    m_window->installEventFilter(this);
    connect(m_window, &QQuickWindow::frameSwapped, this, [] { trace::mark("onboarding-first-frame"); },
            Qt::SingleShotConnection);
}

QPoint OnboardingWindowController::windowPosition(const QRect& screen, const QRect& area, const QSize& size,
                                                  double panelHeight)
{
    const int x = area.x() + (area.width() - size.width()) / 2;
    const int centred = area.y() + (area.height() - size.height()) / 2;
    // The panel hangs from the display's top edge, over any desktop panel there.
    const int belowPanel = screen.y() + int(std::ceil(panelHeight)) + kPanelGap;
    // Below the open panel where the display is tall enough; else as low as it fits.
    const int lowest = area.y() + std::max(0, area.height() - size.height());
    // With a free area of 1366 by 768 at the origin, a 400 by 600 window and a panel of 190,
    // centred is 84, belowPanel 206 and lowest 168, so y is 168. At a height of 1080 they are 240,
    // 206 and 480, and the centred 240 stands.
    return QPoint(x, std::min(std::max(centred, belowPanel), lowest));
}

OnboardingWindowController::~OnboardingWindowController()
{
    // The window must go first. The QQmlContext and the flow are children of this object and are
    // deleted later, in the QObject destructor, so the window's bindings do not outlive them.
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
    m_flow->finish();
}

void OnboardingWindowController::openSettings()
{
    m_flow->openSettings();
}

void OnboardingWindowController::closeWindow()
{
    if (m_window)
        m_window->close();
    else
        windowClosed();
}

bool OnboardingWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: reading m_window for the events a window sends while it is destroyed
    // would take a window that is no longer a QQuickWindow as one.
    if (event->type() == QEvent::Close && watched == m_window)
        windowClosed();
    // The close event is only observed; passing it on lets the window close as usual.
    return QObject::eventFilter(watched, event);
}

void OnboardingWindowController::windowClosed()
{
    if (m_closed)
        return;
    // Set before the flow and the listeners are told, so a close that comes back in from either of
    // them stops at the check above.
    m_closed = true;
    m_flow->windowClosed();
    emit closed();
}

} // namespace tindral
