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
//
// A window of this application that must be seen over the kept ones while it shows (a
// dialog the open panel opened) is kept above them: its window manager's frame is raised
// right after the kept windows, and its own restacking starts no new round.
class X11StackingKeeper : public QObject {
    Q_OBJECT
public:
    static X11StackingKeeper& shared();

    explicit X11StackingKeeper(QObject* parent = nullptr, const QByteArray& displayName = {});
    ~X11StackingKeeper() override;

    void keep(QWindow* window);
    void forget(QWindow* window);
    // A window kept above the kept windows while it is on the screen (until forgotten).
    void keepAbove(QWindow* window);
    void forgetAbove(QWindow* window);

    // Raises every kept window that is on the screen now, then the windows kept above them.
    void raiseAll();

    int raiseCount() const { return m_raises; }

private:
    bool connectDisplay();
    void readEvents();
    void scheduleRaise();

    struct Impl;
    std::unique_ptr<Impl> d;
    QList<QPointer<QWindow>> m_windows;
    QList<QPointer<QWindow>> m_above;
    bool m_raiseScheduled = false;
    int m_raises = 0;
};

} // namespace tindral
