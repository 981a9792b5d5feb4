#pragma once

#include "platform/SharedInstance.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

namespace tindral {

// A top-level window shown full screen.
struct FullscreenWindow {
    QRect geometry;             // in the screen's device pixels, origin at the top left
    QStringList applicationIds; // the names its application may go by (desktop-entry id,
                                // window class, program), most specific first
    bool operator==(const FullscreenWindow&) const = default;
};

// The desktop's full-screen windows, on every display: `changed` each time the set may have
// changed (a window went full screen or left it, moved, appeared or closed). Main thread.
class FullscreenWindows : public QObject, public SharedInstance<FullscreenWindows> {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FullscreenWindows() override = default;

    virtual QList<FullscreenWindow> windows() const = 0;

    // X11 (XWayland included); a session without an X server gets a source that never
    // reports a window.
    static FullscreenWindows* createShared();

signals:
    void changed();
};

// The names a process's application goes by: the desktop-entry id of the launcher's scope
// (`app-…-<id>-….scope` in /proc/<pid>/cgroup) when there is one, then its program's file
// name. `procRoot` is "/proc" outside tests.
QStringList processApplicationIds(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

} // namespace tindral
