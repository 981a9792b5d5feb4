#include "X11StackingKeeper.h"

#include "Diagnostics.h"

#include <QGuiApplication>
#include <QSet>
#include <QSocketNotifier>

#include "X11ErrorTrap.h"
#include <X11/Xlib.h>

namespace tindral {

struct X11StackingKeeper::Impl {
    QByteArray displayName;
    Display* display = nullptr;
    bool connectFailed = false;
    QSocketNotifier* notifier = nullptr;
    // The root window's children that hold the windows kept above (their frames), as last
    // raised: their own restacking is not answered.
    QSet<Window> aboveFrames;

    // The child of the root window that holds `window` (its frame under a window manager,
    // else the window itself); 0 when it is gone.
    Window topLevelOf(Window window) const
    {
        Window current = window;
        for (int depth = 0; depth < 8 && current; ++depth) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, current, &root, &parent, &children, &count))
                return 0;
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                return current;
            current = parent;
        }
        return 0;
    }
};

X11StackingKeeper& X11StackingKeeper::shared()
{
    static X11StackingKeeper* keeper = new X11StackingKeeper();
    return *keeper;
}

X11StackingKeeper::X11StackingKeeper(QObject* parent, const QByteArray& displayName)
    : QObject(parent), d(std::make_unique<Impl>())
{
    d->displayName = displayName;
}

X11StackingKeeper::~X11StackingKeeper()
{
    if (d->display) {
        delete d->notifier;
        x11::releaseDisplay(d->display);
        XCloseDisplay(d->display);
    }
}

bool X11StackingKeeper::connectDisplay()
{
    if (d->display)
        return true;
    if (d->connectFailed || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    d->display = XOpenDisplay(d->displayName.isEmpty() ? nullptr : d->displayName.constData());
    if (!d->display) {
        d->connectFailed = true;
        return false;
    }
    x11::adoptDisplay(d->display);
    // Every stacking change and map among the root window's children.
    XSelectInput(d->display, DefaultRootWindow(d->display), SubstructureNotifyMask);
    XFlush(d->display);
    d->notifier = new QSocketNotifier(ConnectionNumber(d->display), QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, &X11StackingKeeper::readEvents);
    return true;
}

void X11StackingKeeper::keep(QWindow* window)
{
    if (!window)
        return;
    for (const QPointer<QWindow>& w : m_windows)
        if (w == window)
            return;
    m_windows.append(window);
    if (connectDisplay())
        scheduleRaise();
}

void X11StackingKeeper::forget(QWindow* window)
{
    m_windows.removeIf([window](const QPointer<QWindow>& w) { return !w || w == window; });
}

void X11StackingKeeper::keepAbove(QWindow* window)
{
    if (!window)
        return;
    for (const QPointer<QWindow>& w : m_above)
        if (w == window)
            return;
    m_above.append(window);
    if (connectDisplay())
        scheduleRaise();
}

void X11StackingKeeper::forgetAbove(QWindow* window)
{
    const qsizetype before = m_above.size();
    m_above.removeIf([window](const QPointer<QWindow>& w) { return !w || w == window; });
    if (m_above.size() != before && d->display)
        scheduleRaise();
}

void X11StackingKeeper::scheduleRaise()
{
    if (m_raiseScheduled)
        return;
    m_raiseScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_raiseScheduled = false;
            raiseAll();
        },
        Qt::QueuedConnection);
}

void X11StackingKeeper::raiseAll()
{
    if (!d->display)
        return;
    x11::ErrorTrap trap(d->display);   // a window may be gone meanwhile
    // The frames of the windows kept above, last kept first.
    d->aboveFrames.clear();
    QList<Window> frames;
    for (qsizetype i = m_above.size() - 1; i >= 0; --i) {
        const QPointer<QWindow>& w = m_above.at(i);
        if (!w || !w->handle() || !w->isVisible())
            continue;
        if (const Window frame = d->topLevelOf(Window(w->winId())); frame && !d->aboveFrames.contains(frame)) {
            frames.append(frame);
            d->aboveFrames.insert(frame);
        }
    }
    bool raised = false;
    for (const QPointer<QWindow>& w : m_windows) {
        if (w && w->handle() && w->isVisible()) {
            const Window window = Window(w->winId());
            XRaiseWindow(d->display, window);
            // Under the windows kept above: restacked against their frames, which leaves the
            // window manager's own stacking of them alone.
            for (const Window frame : frames) {
                XWindowChanges changes{};
                changes.sibling = frame;
                changes.stack_mode = Below;
                XConfigureWindow(d->display, window, CWSibling | CWStackMode, &changes);
            }
            raised = true;
        }
    }
    trap.sync();
    if (raised)
        ++m_raises;
    // The sync may have queued events that the socket will not announce.
    if (XQLength(d->display) > 0)
        QMetaObject::invokeMethod(this, &X11StackingKeeper::readEvents, Qt::QueuedConnection);
}

void X11StackingKeeper::readEvents()
{
    if (!d->display)
        return;
    QSet<Window> own;
    for (const QPointer<QWindow>& w : m_windows)
        if (w && w->handle())
            own.insert(Window(w->winId()));
    for (const QPointer<QWindow>& w : m_above)
        if (w && w->handle())
            own.insert(Window(w->winId()));
    own.unite(d->aboveFrames);
    bool raise = false;
    while (XPending(d->display)) {
        XEvent e;
        XNextEvent(d->display, &e);
        if (e.type == ConfigureNotify) {
            // A managed window (a frame of the window manager) restacked or moved.
            if (!own.contains(e.xconfigure.window) && !e.xconfigure.override_redirect)
                raise = true;
        } else if (e.type == MapNotify) {
            if (own.contains(e.xmap.window) || !e.xmap.override_redirect)
                raise = true;
        }
    }
    if (raise && !m_windows.isEmpty())
        scheduleRaise();
}

} // namespace tindral
