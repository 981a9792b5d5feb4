#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <memory>

namespace tindral {

// Keeps a set of this application's windows above every window the window manager
// stacks, full-screen windows included (window managers put a focused full-screen window
// above every layer a managed window can ask for, so the kept windows are not managed:
// they bypass the window manager). Watches the root window's children on a connection of
// its own and raises the kept windows again whenever a managed window is stacked or mapped
// above them. Menus, tooltips and other unmanaged windows are left alone. Without an X
// display it does nothing.
class X11StackingKeeper : public QObject {
    Q_OBJECT
public:
    static X11StackingKeeper& shared();

    explicit X11StackingKeeper(QObject* parent = nullptr, const QByteArray& displayName = {});
    ~X11StackingKeeper() override;

    void keep(QWindow* window);
    void forget(QWindow* window);
    // Raises every kept window that is on the screen now.
    void raiseAll();

    int raiseCount() const { return m_raises; }

private:
    bool connectDisplay();
    void readEvents();
    void scheduleRaise();

    struct Impl;
    std::unique_ptr<Impl> d;
    QList<QPointer<QWindow>> m_windows;
    bool m_raiseScheduled = false;
    int m_raises = 0;
};

} // namespace tindral
