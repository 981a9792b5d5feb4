#pragma once

#include "SharedInstance.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace tindral {

// The application whose window has the keyboard.
struct FrontmostApp {
    QString id;      // desktop-entry id, empty when none is known
    QString name;    // its name, empty when none is known
    bool isSelf = false;   // one of this application's own windows
    QString path = {};            // the desktop entry's file; empty when no entry names the window
    QString windowClass = {};     // WM_CLASS class name ("Firefox-esr"), empty when unset
    QString windowInstance = {};  // WM_CLASS instance name ("Navigator"), empty when unset
};

// Which application is in front. The X11 back end reads the window manager's active window
// (_NET_ACTIVE_WINDOW) and names it by its _GTK_APPLICATION_ID or WM_CLASS through the
// application registry; windows of Wayland-native programs are not seen, so there is no
// answer for them. `changed` is emitted when the active window changes (the root window's
// PropertyNotify of _NET_ACTIVE_WINDOW: no polling). Main thread.
class FrontmostApplication : public QObject, public SharedInstance<FrontmostApplication> {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FrontmostApplication() override = default;
    // nullopt when no window is active or it cannot be read.
    virtual std::optional<FrontmostApp> current() const = 0;
    // Brings the newest window of the process `pid` to the front, as a pager would (the
    // window manager's _NET_ACTIVE_WINDOW request for the last client in its list whose
    // _NET_WM_PID is `pid`). false when no such window is known or pid is not a process id.
    virtual bool activate(qint64 /*pid*/) { return false; }
    // Brings a window of the application with this desktop-entry id forward; false when it
    // has none (or there is no window system to ask).
    virtual bool activate(const QString& desktopId);

    static FrontmostApplication* createShared();

signals:
    // The active window is another one (or none).
    void changed();
};

class X11FrontmostApplication : public FrontmostApplication {
    Q_OBJECT
public:
    // `displayName` empty: $DISPLAY. Without an X server nothing is followed.
    explicit X11FrontmostApplication(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~X11FrontmostApplication() override;
    std::optional<FrontmostApp> current() const override;
    bool activate(qint64 pid) override;
    bool activate(const QString& desktopId) override;
    // Follows the root window's active-window changes.
    bool isWatching() const;

private:
    void readEvents();
    struct Connection;
    std::unique_ptr<Connection> m_x;
};

} // namespace tindral
