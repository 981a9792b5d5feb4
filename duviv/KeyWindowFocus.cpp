/*
 * Moves the keyboard to a notch panel and later gives it back. activateWindowUnderMouse picks a
 * visible panel, stores the foreign window that was active in m_previous and makes the panel key;
 * resignKeyWindow reads that value to return the keyboard, then clears it. The steps that touch
 * the window system are small virtual methods, so a subclass can replace them while their order
 * stays fixed here. Hooks set during static initialization let ShellServices reach both
 * operations.
 */
#include "KeyWindowFocus.h"

#include "shell/ShellServices.h"
#include "shell/TindralSkyLightWindow.h"
#include "platform/X11Panel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

namespace tindral {

namespace {

// The views above the shell reach the notch's keyboard handling through the shell's hooks,
// set once this part of the notch is in the program.
const bool hooksInstalled = [] {
    // The lambdas call shared() when a hook runs, not when it is set, so the instance is looked up
    // on each call.
    ShellServices& services = ShellServices::shared();
    services.activateDuvivWindowUnderMouse = [] { KeyWindowFocus::shared().activateWindowUnderMouse(); };
    services.resignDuvivWindowKey = [] { KeyWindowFocus::shared().resignKeyWindow(); };
    return true;
}();

} // namespace

KeyWindowFocus* KeyWindowFocus::createShared()
{
    static KeyWindowFocus real;
    return &real;
}

void KeyWindowFocus::activateWindowUnderMouse()
{
    Q_UNUSED(hooksInstalled);
    QList<TindralSkyLightWindow*> visible;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow* w : windows)
        if (auto* panel = qobject_cast<TindralSkyLightWindow*>(w); panel && panel->isVisible())
            visible.append(panel);
    if (visible.isEmpty())
        return;
    // In the application's order: the first visible panel under the pointer, else the first
    // visible panel. With one panel (one display) the pointer is not asked for: that is a
    // wait for the server's answer.
    TindralSkyLightWindow* chosen = visible.first();
    if (visible.size() > 1) {
        const QPoint pointer = pointerPosition();
        for (TindralSkyLightWindow* panel : std::as_const(visible)) {
            if (panel->geometry().contains(pointer)) {
                chosen = panel;
                break;
            }
        }
    }
    if (!chosen->canBecomeKeyWindow())
        return;
    const WId active = activeWindow();
    // Only a known, foreign window is stored: activating again while a panel already has the
    // keyboard keeps the application that had it first.
    if (active && !isOwnWindow(active))
        m_previous = active;
    makeKey(chosen);
}

void KeyWindowFocus::resignKeyWindow()
{
    QWindow* panel = keyNotchPanel();
    if (!panel)
        return;
    resignFocus(panel);
    // The stored window may have closed or been hidden in the meantime, so it is checked before it
    // is activated.
    if (m_previous && canTakeKeyboard(m_previous))
        activateWindow(m_previous);
    else
        releaseKeyboard(panel);
    // Forgotten on both paths, so a later resign cannot bring back a window from an earlier round.
    m_previous = 0;
}

QPoint KeyWindowFocus::pointerPosition() const
{
    return QCursor::pos();
}

void KeyWindowFocus::makeKey(QWindow* panel)
{
    if (auto* p = qobject_cast<TindralSkyLightWindow*>(panel))
        p->makeKey();
}

WId KeyWindowFocus::activeWindow() const
{
    return x11::activeWindow();
}

bool KeyWindowFocus::isOwnWindow(WId window) const
{
    if (!window)
        return false;
    const auto windows = QGuiApplication::allWindows();
    // winId() would create a native window where none exists yet, so handle() is tested first.
    for (QWindow* w : windows)
        if (w->handle() && w->winId() == window)
            return true;
    return false;
}

void KeyWindowFocus::activateWindow(WId window)
{
    if (window)
        x11::activateWindow(window);
}

QWindow* KeyWindowFocus::keyNotchPanel() const
{
    QWindow* key = QGuiApplication::focusWindow();
    return qobject_cast<TindralSkyLightWindow*>(key) ? key : nullptr;
}

bool KeyWindowFocus::canTakeKeyboard(WId window) const
{
    return x11::isViewable(window);
}

bool KeyWindowFocus::hasKeyboard(QWindow* window) const
{
    return window && window->handle() && x11::inputFocus() == window->winId();
}

void KeyWindowFocus::resignFocus(QWindow* panel)
{
    if (auto* quick = qobject_cast<QQuickWindow*>(panel))
        if (QQuickItem* item = quick->activeFocusItem())
            item->setFocus(false);
}

void KeyWindowFocus::releaseKeyboard(QWindow* panel)
{
    // The panel stops accepting focus before the focus is let go, so it is no candidate for
    // getting it back.
    if (panel)
        panel->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    x11::focusPointerRoot();
}

} // namespace tindral
