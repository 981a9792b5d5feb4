#include "KeyWindowFocus.h"

#include "shell/TindralSkyLightWindow.h"
#include "platform/X11Panel.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

namespace tindral {

KeyWindowFocus* KeyWindowFocus::createShared()
{
    static KeyWindowFocus real;
    return &real;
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

void KeyWindowFocus::resignFocus(QWindow* panel)
{
    if (auto* quick = qobject_cast<QQuickWindow*>(panel))
        if (QQuickItem* item = quick->activeFocusItem())
            item->setFocus(false);
}

void KeyWindowFocus::releaseKeyboard(QWindow* panel)
{
    if (panel)
        panel->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    x11::focusPointerRoot();
}

} // namespace tindral
